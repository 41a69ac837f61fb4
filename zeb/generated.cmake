# Build-time generated sources of the framework.

# The CP936 (GBK) tables: cp936_gen reads them from ICU once, at build time; the library carries
# them as constant arrays and does not link ICU.
add_executable(cp936_gen ${CMAKE_CURRENT_SOURCE_DIR}/tools/cp936_gen.cc)
target_compile_options(cp936_gen PRIVATE ${BLOCKGRIN_WARNINGS})
target_include_directories(cp936_gen PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(cp936_gen PRIVATE PkgConfig::ICU)
set(zeb_cp936_tables ${PROJECT_BINARY_DIR}/generated/zeb/ZebCp936Tables.cpp)
add_custom_command(OUTPUT ${zeb_cp936_tables}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/generated/zeb
  COMMAND cp936_gen ${zeb_cp936_tables}
  DEPENDS cp936_gen
  COMMENT "Generating the CP936 tables")
target_sources(zeb PRIVATE ${zeb_cp936_tables})
