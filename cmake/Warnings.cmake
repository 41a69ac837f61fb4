# Warning level for all of the project's own code.
set(BLOCKGRIN_WARNINGS -Wall -Wextra -Wpedantic -Wshadow=local -Wno-unused-parameter)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(BLOCKGRIN_WARNINGS -Wall -Wextra -Wpedantic -Wshadow-uncaptured-local -Wno-unused-parameter
      -Wno-gnu-zero-variadic-macro-arguments)
endif()
if(BLOCKGRIN_WERROR)
  list(APPEND BLOCKGRIN_WARNINGS -Werror)
endif()
