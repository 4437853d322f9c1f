# cmake -DINPUT=file.txt -DOUTPUT=file.cpp -DSYMBOL=Name -DHEADER=path.h -P embed_text.cmake
# Writes a C++ source that defines `const char SYMBOL[]` with the text of INPUT.
file(READ "${INPUT}" text)
get_filename_component(name "${INPUT}" NAME)
file(WRITE "${OUTPUT}.tmp"
    "// Made from ${name} at build time.\n#include \"${HEADER}\"\n\n"
    "const char ${SYMBOL}[] = R\"text(${text})text\";\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
