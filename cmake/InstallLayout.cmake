# Where `cmake --install` puts Tempello's own files. tempello loads its kernel
# modules from beside its executable (as /proc/self/exe names it), so they share
# one private folder, libexec/tempello; bin/tempello is a link to it. The
# translations are data, in share/tempello/translations, which the program
# finds from its own folder by TEMPELLO_TRANSLATIONS_FROM_PROGRAM.
include(GNUInstallDirs)
set(TEMPELLO_PROGRAM_DIR ${CMAKE_INSTALL_LIBEXECDIR}/tempello)
set(TEMPELLO_TRANSLATIONS_DIR ${CMAKE_INSTALL_DATADIR}/tempello/translations)
file(RELATIVE_PATH TEMPELLO_TRANSLATIONS_FROM_PROGRAM /prefix/${TEMPELLO_PROGRAM_DIR} /prefix/${TEMPELLO_TRANSLATIONS_DIR})
