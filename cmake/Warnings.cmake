# Warnings on for our own targets; third-party headers come in as system headers.
function(tamborix_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                         -Wcast-align -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough
                         # GCC 12 reports string copies of its own library at -O3
                         $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
endfunction()
