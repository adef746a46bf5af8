# Our own code builds with every warning as an error; third-party headers come
# in as SYSTEM includes so their warnings do not stop the build.
function(cristallo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
endfunction()

# Every source file of a folder tree, so that several people can add files to
# one library without editing the same list.
function(cristallo_sources out)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${ARGN})
  set(${out} ${found} PARENT_SCOPE)
endfunction()
