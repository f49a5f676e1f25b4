# Writes OUTPUT, a C++ source holding the files listed in INPUTS (separated by '|') as the
# ResourceTable named TABLE (see zel/storage/ResourceTable.h). Run at build time by
# zel/storage.

string(REPLACE "|" ";" inputs "${INPUTS}")
set(arrays "")
set(rows "")
set(index 0)
foreach(input IN LISTS inputs)
  if(input STREQUAL "")
    continue()
  endif()
  math(EXPR index "${index} + 1")
  get_filename_component(name "${input}" NAME)
  string(REPLACE "\\" "\\\\" name "${name}")
  string(REPLACE "\"" "\\\"" name "${name}")
  file(READ "${input}" hex HEX)
  string(LENGTH "${hex}" hexLength)
  math(EXPR size "${hexLength} / 2")
  if(size EQUAL 0)
    set(bytes "0")
  else()
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(REGEX REPLACE "((0x..,){32})" "\\1\n    " bytes "${bytes}")
  endif()
  string(APPEND arrays "const uint8 kResource${index}[] = {\n    ${bytes}\n};\n")
  string(APPEND rows "    {'data', ${index}, \"${name}\", kResource${index}, ${size}},\n")
endforeach()
if(index EQUAL 0)
  set(rows "    {0, 0, \"\", nullptr, 0},\n")
endif()

file(WRITE "${OUTPUT}.new" "// Generated from resources/data by CompileResources.cmake; do not edit.
#include \"zel/storage/ResourceTable.h\"

namespace {
${arrays}
const CompiledResource kEntries[] = {
${rows}};
}  // namespace

extern const ResourceTable ${TABLE};
const ResourceTable ${TABLE} = {kEntries, ${index}};
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
