# The translations. Every visible text goes through tr() with the English text
# as its key; translations/tempello_<language>.ts hold the translated texts.
#   cmake --build build --target update_translations
# refreshes the .ts files from the sources (lupdate); every build compiles them
# (lrelease) into .qm files beside the program, in bin/translations, where it
# loads the one for the user's language; `cmake --install` puts them in
# share/tempello/translations, where the installed program finds them.
set(tempello_ts_files ${CMAKE_SOURCE_DIR}/translations/tempello_de.ts)
file(GLOB_RECURSE tempello_translated_sources CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/app/*.cpp ${CMAKE_SOURCE_DIR}/app/*.h
  ${CMAKE_SOURCE_DIR}/platform/*.cpp ${CMAKE_SOURCE_DIR}/platform/*.h
  ${CMAKE_SOURCE_DIR}/cli/*.cpp ${CMAKE_SOURCE_DIR}/cli/*.h)

set_source_files_properties(${tempello_ts_files} PROPERTIES OUTPUT_LOCATION ${CMAKE_BINARY_DIR}/bin/translations)
qt_add_lupdate(tempello TS_FILES ${tempello_ts_files} SOURCES ${tempello_translated_sources})
qt_add_lrelease(tempello TS_FILES ${tempello_ts_files} QM_FILES_OUTPUT_VARIABLE tempello_qm_files)
install(FILES ${tempello_qm_files} DESTINATION ${TEMPELLO_TRANSLATIONS_DIR})
