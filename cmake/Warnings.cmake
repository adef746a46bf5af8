# Our own code builds with every warning as an error; third-party headers come
# in as SYSTEM includes so their warnings do not stop the build.
function(cristallo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
  # GCC 12 at -O2 and above reports overlaps inside libstdc++'s own string
  # code (-Wrestrict) that cannot happen; the warning says nothing about ours.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
endfunction()

# Every source file of a folder tree, so that several people can add files to
# one library without editing the same list.
function(cristallo_sources out)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${ARGN})
  set(${out} ${found} PARENT_SCOPE)
endfunction()
