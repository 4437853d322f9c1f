# The built-in firmware and character set: assembled with ca65/ld65 at build time and
# embedded in the core library as byte arrays.
find_program(CA65 ca65 REQUIRED)
find_program(LD65 ld65 REQUIRED)

set(FIRMWARE_DIR ${PROJECT_SOURCE_DIR}/firmware)
set(FIRMWARE_OUT ${PROJECT_BINARY_DIR}/firmware)
file(MAKE_DIRECTORY ${FIRMWARE_OUT})

# tarvelin_assemble(output.bin config.cfg sources...)
function(tarvelin_assemble output config)
    set(objects)
    foreach(source ${ARGN})
        get_filename_component(name ${source} NAME_WE)
        set(object ${FIRMWARE_OUT}/${name}.o)
        add_custom_command(OUTPUT ${object}
            COMMAND ${CA65} -g -I ${FIRMWARE_DIR} -o ${object} ${FIRMWARE_DIR}/${source}
            DEPENDS ${FIRMWARE_DIR}/${source} ${FIRMWARE_DIR}/apple2.inc
            COMMENT "Assembling firmware/${source}" VERBATIM)
        list(APPEND objects ${object})
    endforeach()
    get_filename_component(name ${output} NAME_WE)
    # The label file (-Ln) names the routines for the debugger; -g above puts them in it.
    add_custom_command(OUTPUT ${FIRMWARE_OUT}/${output} ${FIRMWARE_OUT}/${name}.lbl
        COMMAND ${LD65} -C ${FIRMWARE_DIR}/${config} -m ${FIRMWARE_OUT}/${name}.map
                -Ln ${FIRMWARE_OUT}/${name}.lbl -o ${FIRMWARE_OUT}/${output} ${objects}
        DEPENDS ${objects} ${FIRMWARE_DIR}/${config}
        COMMENT "Linking firmware/${output}" VERBATIM)
endfunction()

# tarvelin_embed(binary symbol size) -> ${FIRMWARE_OUT}/symbol.cpp
function(tarvelin_embed binary symbol size)
    add_custom_command(OUTPUT ${FIRMWARE_OUT}/${symbol}.cpp
        COMMAND ${CMAKE_COMMAND} -DINPUT=${FIRMWARE_OUT}/${binary}
                -DOUTPUT=${FIRMWARE_OUT}/${symbol}.cpp -DSYMBOL=${symbol} -DSIZE=${size}
                -DHEADER=core/machine/builtin_firmware.h
                -P ${PROJECT_SOURCE_DIR}/cmake/embed_binary.cmake
        DEPENDS ${FIRMWARE_OUT}/${binary} ${PROJECT_SOURCE_DIR}/cmake/embed_binary.cmake
        COMMENT "Embedding firmware/${binary}" VERBATIM)
endfunction()

# tarvelin_embed_text(file symbol) -> ${FIRMWARE_OUT}/symbol.cpp: `const char symbol[]`.
function(tarvelin_embed_text file symbol)
    add_custom_command(OUTPUT ${FIRMWARE_OUT}/${symbol}.cpp
        COMMAND ${CMAKE_COMMAND} -DINPUT=${FIRMWARE_OUT}/${file}
                -DOUTPUT=${FIRMWARE_OUT}/${symbol}.cpp -DSYMBOL=${symbol}
                -DHEADER=core/machine/builtin_firmware.h
                -P ${PROJECT_SOURCE_DIR}/cmake/embed_text.cmake
        DEPENDS ${FIRMWARE_OUT}/${file} ${PROJECT_SOURCE_DIR}/cmake/embed_text.cmake
        COMMENT "Embedding firmware/${file}" VERBATIM)
endfunction()

tarvelin_assemble(tarvelin.rom rom.cfg boot.s blockdev.s entries.s monitor.s disasm.s)
tarvelin_assemble(tarvelin_characters.rom charset.cfg charset.s)
tarvelin_embed(tarvelin.rom BuiltinRom 16384)
tarvelin_embed(tarvelin_characters.rom BuiltinCharacters 2048)
tarvelin_embed_text(tarvelin.lbl BuiltinRomLabels)
tarvelin_assemble(harddisk.rom harddisk.cfg harddisk.s)
tarvelin_embed(harddisk.rom BuiltinHardDiskRom 256)
tarvelin_assemble(thirteen.rom thirteen.cfg thirteen.s)
tarvelin_embed(thirteen.rom BuiltinThirteenSectorBoot 256)
set(FIRMWARE_SOURCES ${FIRMWARE_OUT}/BuiltinRom.cpp ${FIRMWARE_OUT}/BuiltinCharacters.cpp
    ${FIRMWARE_OUT}/BuiltinRomLabels.cpp ${FIRMWARE_OUT}/BuiltinHardDiskRom.cpp
    ${FIRMWARE_OUT}/BuiltinThirteenSectorBoot.cpp)
