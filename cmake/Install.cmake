# Installs the programs where cmake/InstallLayout.cmake says. tempello-widget
# needs nothing beside it but finds tempello there.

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
