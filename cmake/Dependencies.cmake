# Every outside library, found once, gathered behind one interface target k9::deps.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(K9PC REQUIRED IMPORTED_TARGET
  sdl2 SDL2_mixer SDL2_ttf epoxy bullet sqlite3 spdlog fmt nlohmann_json)
# FFmpeg and libcurl: the game opens them when it first plays a clip (platform/media/video.cpp) or starts its
# HTTP worker (platform/net/http_client.cpp), so only their headers are shared; k9::ffmpeg links FFmpeg for the
# tests and tools that encode with it.
pkg_check_modules(K9AV REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libavutil)
pkg_check_modules(K9CURL REQUIRED libcurl)
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
find_library(RECAST_LIB Recast REQUIRED)
find_library(DETOUR_LIB Detour REQUIRED)
find_library(DETOUR_CROWD_LIB DetourCrowd REQUIRED)
find_path(STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb REQUIRED)
find_path(GLM_INCLUDE_DIR glm/glm.hpp REQUIRED)
find_path(CLI11_INCLUDE_DIR CLI/CLI.hpp REQUIRED)

add_library(k9_deps INTERFACE)
add_library(k9::deps ALIAS k9_deps)
target_include_directories(k9_deps SYSTEM INTERFACE ${RECAST_INCLUDE_DIR} ${STB_INCLUDE_DIR} ${GLM_INCLUDE_DIR}
                           ${CLI11_INCLUDE_DIR} ${K9AV_INCLUDE_DIRS} ${K9CURL_INCLUDE_DIRS})
target_compile_definitions(k9_deps INTERFACE GLM_FORCE_RADIANS GLM_ENABLE_EXPERIMENTAL SPDLOG_FMT_EXTERNAL)
target_link_libraries(k9_deps INTERFACE PkgConfig::K9PC ${DETOUR_CROWD_LIB} ${DETOUR_LIB} ${RECAST_LIB}
                      Threads::Threads ${CMAKE_DL_LIBS})
add_library(k9_ffmpeg INTERFACE)
add_library(k9::ffmpeg ALIAS k9_ffmpeg)
target_link_libraries(k9_ffmpeg INTERFACE PkgConfig::K9AV)

find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
