# Run by `cmake --install`: writes tamborix.desktop with Exec naming the installed program.
set(program "${CMAKE_INSTALL_PREFIX}/bin/tamborix")
# Exec quoting: a path with reserved characters goes in double quotes, with ", `, $ and \
# escaped by a backslash, and every backslash doubled again for the key's string value.
if(program MATCHES "[] \t\n\"'\\\\><~|&;$*?#()`[]")
  string(REPLACE "\\" "\\\\" program "${program}")
  string(REPLACE "\"" "\\\"" program "${program}")
  string(REPLACE "`" "\\`" program "${program}")
  string(REPLACE "$" "\\$" program "${program}")
  string(REPLACE "\\" "\\\\" program "${program}")
  set(program "\"${program}\"")
endif()
string(REPLACE "%" "%%" TAMBORIX_EXEC "${program}")
configure_file("${TAMBORIX_DESKTOP_TEMPLATE}" "${TAMBORIX_DESKTOP_WORK}/tamborix.desktop" @ONLY)
file(INSTALL "${TAMBORIX_DESKTOP_WORK}/tamborix.desktop" DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications")
