# TEMPELLO_SANITIZE: a comma-separated list of sanitizers to build every target
# with, "address,undefined" for instance (scripts/test-sanitizers.sh). Empty,
# the default, builds without. Undefined behaviour ends the program at its first
# report instead of carrying on, so that a test meeting one fails.
set(TEMPELLO_SANITIZE "" CACHE STRING "Sanitizers to build with, e.g. address,undefined")
if(TEMPELLO_SANITIZE)
  add_compile_options(-fsanitize=${TEMPELLO_SANITIZE} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${TEMPELLO_SANITIZE})
  if(TEMPELLO_SANITIZE MATCHES "undefined")
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
endif()
