# Where `cmake --install` puts the programs. tempello loads its kernel modules
# and translations from beside its executable (as /proc/self/exe names it), so
# they share one private folder, libexec/tempello; bin/tempello is a link to it.
# tempello-widget needs nothing beside it but finds tempello there.
include(GNUInstallDirs)
set(TEMPELLO_PROGRAM_DIR ${CMAKE_INSTALL_LIBEXECDIR}/tempello)

install(TARGETS tempello RUNTIME DESTINATION ${TEMPELLO_PROGRAM_DIR})
install(TARGETS tempello_kernels_hvlib tempello_kernels_default LIBRARY DESTINATION ${TEMPELLO_PROGRAM_DIR})
install(TARGETS tempello-widget RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

file(RELATIVE_PATH tempello_link_target /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${TEMPELLO_PROGRAM_DIR}/tempello)
install(CODE "
  set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tempello\")
  message(STATUS \"Installing: \${link} -> ${tempello_link_target}\")
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(CREATE_LINK \"${tempello_link_target}\" \"\${link}\" SYMBOLIC)
")
