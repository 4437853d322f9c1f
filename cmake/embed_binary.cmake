# cmake -DINPUT=file.bin -DOUTPUT=file.cpp -DSYMBOL=Name -DSIZE=bytes -DHEADER=path.h -P embed_binary.cmake
# Writes a C++ source that defines `const uint8_t SYMBOL[SIZE]` with the bytes of INPUT, 256-byte
# aligned like every page the processor may read (see Memory).
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
if(NOT size EQUAL SIZE)
    message(FATAL_ERROR "${INPUT}: ${size} bytes, expected ${SIZE}")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " bytes "${bytes}")
get_filename_component(name "${INPUT}" NAME)
file(WRITE "${OUTPUT}.tmp"
    "// Made from ${name} at build time.\n#include \"${HEADER}\"\n\n"
    "alignas(256) const uint8_t ${SYMBOL}[${SIZE}] = {\n    ${bytes}\n};\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
