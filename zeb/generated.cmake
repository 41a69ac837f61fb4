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

# The publishing services' embedded texts: the heartbeat endpoint of this build (V1-scrambled;
# set BLOCKGRIN_HEARTBEAT_URL, empty for none: the program then sends no heartbeat unless given
# --heartbeat-url) and the privacy button's picture (a PNG drawn here, V2-scrambled).
set(BLOCKGRIN_HEARTBEAT_URL "" CACHE STRING "The publishing server's heartbeat endpoint (http or https URL; empty: none)")
add_executable(publish_gen ${CMAKE_CURRENT_SOURCE_DIR}/tools/publish_gen.cc ${CMAKE_CURRENT_SOURCE_DIR}/platform/ZebData.cpp)
target_compile_options(publish_gen PRIVATE ${BLOCKGRIN_WARNINGS})
target_include_directories(publish_gen PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(publish_gen PRIVATE engine ZLIB::ZLIB PkgConfig::SDL2 PkgConfig::SDL2_IMAGE PkgConfig::SDL2_TTF)
set(zeb_endpoint_inc ${PROJECT_BINARY_DIR}/generated/zeb/ZebHeartBeatEndpoint.inc)
set(zeb_privacy_inc ${PROJECT_BINARY_DIR}/generated/zeb/ZebPrivacyButton.inc)
add_custom_command(OUTPUT ${zeb_endpoint_inc}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/generated/zeb
  COMMAND publish_gen endpoint "${BLOCKGRIN_HEARTBEAT_URL}" ${zeb_endpoint_inc}
  DEPENDS publish_gen ${CMAKE_BINARY_DIR}/CMakeCache.txt
  COMMENT "Scrambling the heartbeat endpoint" VERBATIM)
add_custom_command(OUTPUT ${zeb_privacy_inc}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/generated/zeb
  COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=offscreen $<TARGET_FILE:publish_gen> privacy ${BLOCKGRIN_DEJAVU_DIR}/DejaVuSans-Bold.ttf ${zeb_privacy_inc}
  DEPENDS publish_gen
  COMMENT "Drawing the privacy button" VERBATIM)
add_custom_target(zeb_publish_generated DEPENDS ${zeb_endpoint_inc} ${zeb_privacy_inc})
add_dependencies(zeb zeb_publish_generated)
