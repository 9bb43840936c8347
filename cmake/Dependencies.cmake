# Every outside library, found once, gathered behind one interface target k9::deps.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(K9PC REQUIRED IMPORTED_TARGET
  sdl2 SDL2_mixer SDL2_ttf epoxy bullet sqlite3 libcurl spdlog fmt nlohmann_json
  libavformat libavcodec libswscale libavutil)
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
                           ${CLI11_INCLUDE_DIR})
target_compile_definitions(k9_deps INTERFACE GLM_FORCE_RADIANS GLM_ENABLE_EXPERIMENTAL SPDLOG_FMT_EXTERNAL)
target_link_libraries(k9_deps INTERFACE PkgConfig::K9PC ${DETOUR_CROWD_LIB} ${DETOUR_LIB} ${RECAST_LIB}
                      Threads::Threads)

find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
