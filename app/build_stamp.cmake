# Writes the build stamp source: the moment of the newest change to the client's sources, so
# that building again without a change keeps the stamp (and nothing is relinked) while a
# changed client raises it. Run at every build; the file is replaced only when it differs.
set(newest "00000000000000")
foreach(dir app data ui qt reference shopfloor orders supply sales)
  file(GLOB_RECURSE sources "${SOURCE_DIR}/${dir}/*.cpp" "${SOURCE_DIR}/${dir}/*.h" "${SOURCE_DIR}/${dir}/*.cmake"
       "${SOURCE_DIR}/${dir}/CMakeLists.txt")
  foreach(f ${sources})
    file(TIMESTAMP "${f}" when "%Y%m%d%H%M%S")
    if(when STRGREATER newest)
      set(newest "${when}")
    endif()
  endforeach()
endforeach()
string(SUBSTRING "${newest}" 0 8 d)
string(SUBSTRING "${newest}" 8 2 h)
string(SUBSTRING "${newest}" 10 2 m)
string(SUBSTRING "${newest}" 12 2 s)
# Leading zeros would read as octal in C++ (and in math()).
math(EXPR d "${d} + 0")
foreach(part h m s)
  # One zero only: CMake's "^" matches again after a replacement, which emptied "00".
  string(REGEX REPLACE "^0([0-9])$" "\\1" ${part} "${${part}}")
endforeach()
math(EXPR t "${h} * 3600 + ${m} * 60 + ${s}")
set(text "namespace velt {\nint buildDate() { return ${d}; }\nint buildTime() { return ${t}; }\n}\n")
file(WRITE "${OUT}.tmp" "${text}")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
