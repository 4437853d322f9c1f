# cmake -DBUILD=dir -DPREFIX=dir -P install_check.cmake: installs into PREFIX and checks the
# layout, the desktop entry with its disk image types, the manual pages and the README.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
foreach(file bin/tarvelin bin/tarvelin-run share/applications/tarvelin.desktop
             share/mime/packages/tarvelin-disk-images.xml
             share/icons/hicolor/scalable/apps/tarvelin.svg share/man/man1/tarvelin.1
             share/man/man1/tarvelin-run.1 share/doc/tarvelin/README.md)
    if(NOT EXISTS "${PREFIX}/${file}")
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()
file(READ "${PREFIX}/share/applications/tarvelin.desktop" desktop)
file(READ "${PREFIX}/share/mime/packages/tarvelin-disk-images.xml" types)
string(REGEX MATCH "\nMimeType=([^\n]*)" line "${desktop}")
foreach(glob dsk do po nib woz 2mg 2img d13 hdv)
    string(REGEX MATCH "type=\"([^\"]*)\">[^<]*<comment>[^<]*</comment>([^m]|m[^i])*\\*\\.${glob}\"" found "${types}")
    if(NOT found OR NOT line MATCHES "${CMAKE_MATCH_1};")
        message(FATAL_ERROR "*.${glob}: no type in the desktop entry's MimeType")
    endif()
endforeach()
if(NOT desktop MATCHES "\nExec=tarvelin %F\n" OR NOT desktop MATCHES "\nIcon=tarvelin\n")
    message(FATAL_ERROR "desktop entry: Exec or Icon")
endif()
