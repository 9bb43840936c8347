# One static library a folder of src/, each built against an include root of its own that holds only the folders
# its README's "may include" list names. Includes are written from src/ ("platform/render/renderer.h"), so a shared
# src/ include directory would let any folder reach any other; here an include of a folder that is not on the list
# is "file not found" and the build stops. The umbrella target k9 links every library, for tests/, bench/ and tools/.
#
# k9_library(<folder> MAY_USE <folder>...)
#   <folder> is a path under src/ (game, platform/render); the target is k9_src_<folder> with '/' as '_'
#   (k9_src_game, k9_src_platform_render). Its sources are the folder's .cpp files, new ones picked up at build time.
#   MAY_USE is the README's list: the folders whose headers the library includes, its own headers' includes among
#   them (whoever includes a header must be able to compile what that header includes), and the libraries it links.
#
# The include roots are links into src/, made in <build>/include-roots/<target>/ at configure time.

set(K9_SRC ${CMAKE_SOURCE_DIR}/src)
set(K9_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include-roots)
file(REMOVE_RECURSE ${K9_INCLUDE_ROOTS})  # made afresh each configure, so a folder taken off a list goes
set(K9_FOLDERS)

function(k9_target_name folder out)
  string(REPLACE "/" "_" name "k9_src_${folder}")
  set(${out} ${name} PARENT_SCOPE)
endfunction()

function(k9_library folder)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "MAY_USE")
  if(NOT IS_DIRECTORY ${K9_SRC}/${folder})
    message(FATAL_ERROR "k9_library: src/${folder} is not a folder")
  endif()
  k9_target_name(${folder} target)
  set(K9_FOLDERS ${K9_FOLDERS} ${folder} PARENT_SCOPE)

  file(GLOB sources CONFIGURE_DEPENDS ${K9_SRC}/${folder}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/src/app/main\\.cpp$")
  set(uses)
  foreach(used IN LISTS ARG_MAY_USE)
    k9_target_name(${used} used_target)
    list(APPEND uses ${used_target})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY K9_USED_TARGETS ${uses})
  if(NOT sources)
    # Headers only: nothing of its own to compile; whoever includes it is held to its own list.
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${uses} k9::deps)
    return()
  endif()
  add_library(${target} STATIC ${sources})

  # The include root: the folder itself and the folders it may use, nothing else.
  set(root ${K9_INCLUDE_ROOTS}/${target})
  foreach(seen IN LISTS folder ARG_MAY_USE)
    if(NOT IS_DIRECTORY ${K9_SRC}/${seen})
      message(FATAL_ERROR "k9_library(${folder}): may use src/${seen}, which is not a folder")
    endif()
    get_filename_component(parent ${root}/${seen} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${K9_SRC}/${seen} ${root}/${seen} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PRIVATE ${root})

  target_link_libraries(${target} PRIVATE ${uses} PUBLIC k9::deps)
endfunction()

# --- The engine: src/platform/<module>. Lower modules first.
k9_library(platform/trace)
k9_library(platform/log MAY_USE platform/trace)
k9_library(platform/core MAY_USE platform/log platform/trace)
k9_library(platform/prefs MAY_USE platform/log platform/trace)
k9_library(platform/device MAY_USE platform/core platform/log platform/trace)
k9_library(platform/ads MAY_USE platform/core platform/log)
k9_library(platform/anim MAY_USE platform/core platform/log)
k9_library(platform/audio MAY_USE platform/core platform/log platform/trace)
k9_library(platform/media MAY_USE platform/core platform/log)
k9_library(platform/nav MAY_USE platform/core platform/log)
k9_library(platform/physics MAY_USE platform/core platform/log)
k9_library(platform/tween MAY_USE platform/core platform/log)
k9_library(platform/ui MAY_USE platform/core platform/log platform/trace)
k9_library(platform/character MAY_USE platform/core platform/log platform/nav platform/physics)
k9_library(platform/input MAY_USE platform/core platform/log platform/ui)
k9_library(platform/net MAY_USE platform/core platform/device platform/log platform/trace)
k9_library(platform/script MAY_USE platform/core platform/prefs platform/trace)
k9_library(platform/render MAY_USE platform/anim platform/core platform/device platform/log platform/media platform/ui)

# --- The game: src/<folder>. Lower folders first.
k9_library(game MAY_USE platform/core platform/device platform/input platform/log platform/prefs platform/ui)
k9_library(audio MAY_USE platform/audio platform/core platform/prefs)
k9_library(promo MAY_USE platform/core platform/device platform/log platform/media platform/net platform/ui)
k9_library(art MAY_USE platform/anim platform/core platform/log platform/render platform/ui)
k9_library(ads MAY_USE game platform/ads platform/core platform/device platform/log platform/net platform/prefs
           platform/trace platform/ui)
k9_library(loading MAY_USE promo platform/core platform/log platform/media platform/net platform/trace platform/ui)
k9_library(mission MAY_USE art audio game platform/anim platform/audio platform/character platform/core
           platform/input platform/log platform/nav platform/physics platform/prefs platform/render platform/trace
           platform/tween platform/ui)
k9_library(settings MAY_USE audio game platform/audio platform/core platform/device platform/prefs platform/render
           platform/ui)
k9_library(menu MAY_USE ads audio game loading settings platform/anim platform/audio platform/character platform/core
           platform/device platform/input platform/log platform/nav platform/prefs platform/trace platform/tween
           platform/ui)
k9_library(mission_ui MAY_USE ads audio game loading mission settings platform/anim platform/audio platform/core
           platform/device platform/input platform/log platform/nav platform/prefs platform/trace platform/tween
           platform/ui)
# The application knows every subsystem (main.cpp is the executable's, outside the library).
k9_library(app MAY_USE ${K9_FOLDERS})

# Every folder of src/ with sources has its line above: a new module without one would be left out of the build.
file(GLOB_RECURSE k9_all_sources CONFIGURE_DEPENDS ${K9_SRC}/*.cpp)
foreach(source IN LISTS k9_all_sources)
  get_filename_component(dir ${source} DIRECTORY)
  file(RELATIVE_PATH dir ${K9_SRC} ${dir})
  if(NOT dir IN_LIST K9_FOLDERS)
    message(FATAL_ERROR "src/${dir} has sources but no k9_library line in cmake/Libraries.cmake")
  endif()
endforeach()

# Every name on a MAY_USE list is a library defined here (a folder without one would fail only at the link).
get_property(k9_used GLOBAL PROPERTY K9_USED_TARGETS)
list(REMOVE_DUPLICATES k9_used)
foreach(used IN LISTS k9_used)
  if(NOT TARGET ${used})
    message(FATAL_ERROR "${used} is on a MAY_USE list of cmake/Libraries.cmake but is no k9_library")
  endif()
endforeach()

# The umbrella: every library, and src/ as the include root of the tests, the benchmarks and the tools.
add_library(k9 INTERFACE)
foreach(folder IN LISTS K9_FOLDERS)
  k9_target_name(${folder} target)
  target_link_libraries(k9 INTERFACE ${target})
endforeach()
target_include_directories(k9 INTERFACE ${K9_SRC})

# Unity builds (the ci preset turns CMAKE_UNITY_BUILD on, which halves a clean build on two cores): a library's
# files are compiled a few at a time as one, so the headers they share are read once. A file whose file-local
# names clash with a neighbour's, or whose private types GCC would then see as shared, is compiled alone.
set(K9_UNITY_ALONE
    src/art/people.cpp
    src/menu/main_view_dogs.cpp
    src/menu/main_view_levels.cpp
    src/mission/bot.cpp
    src/mission/guided_player.cpp
    src/mission/traveller.cpp
    src/platform/net/analytics.cpp
    src/platform/net/http_client.cpp
    src/platform/net/remote_settings.cpp
    src/platform/prefs/prefs.cpp
    src/platform/ui/notice.cpp)
foreach(file IN LISTS K9_UNITY_ALONE)
  set_source_files_properties(${CMAKE_SOURCE_DIR}/${file} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endforeach()
