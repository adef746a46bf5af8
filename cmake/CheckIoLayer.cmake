# cmake -DIO_DIR=<modellib/io> -P CheckIoLayer.cmake
# Fails when a file of the bottom layer includes a project header from outside
# it: io/ must build, test and read without the layers above.
file(GLOB_RECURSE files ${IO_DIR}/*.h ${IO_DIR}/*.cpp)
set(bad "")
foreach(file ${files})
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
    if(NOT header MATCHES "^modellib/io/")
      list(APPEND bad "${file}: ${header}")
    endif()
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n  " text)
  message(FATAL_ERROR "the bottom layer includes from above it:\n  ${text}")
endif()
message(STATUS "modellib/io includes only itself")
