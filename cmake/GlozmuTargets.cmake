# The engine's libraries: one folder under src/ is one static library, glozmu_FOLDER, holding every
# .cpp of the folder. The table says which engine libraries each may use; target_link_libraries
# follows it, the include check (cmake/check_includes.py, run by every build and by the tests)
# holds the sources to it, and glozmu_check_graph() fails the configuration when a library links
# outside it or a tool links the windowing, sound or UI libraries.
#
# Dependencies point downwards: app -> timeline -> (layers2d, render) -> (scene, image) ->
# (mesh, texgen, hwl, gl) -> (project, storage) -> math -> core; sound, desktop, ui, live and the
# command line are the player's (the tools use the command line and live too); audio (decoding and
# bands, no output) is the sound system's and the studio's.
set(GLOZMU_LAYERS
  "core:"
  "math:core"
  "storage:core"
  "cli:core"
  "project:math storage"
  "hwl:storage"
  "texgen:storage"
  "mesh:math storage"
  "gl:core"
  "image:hwl texgen gl storage"
  "scene:mesh image"
  "render:scene"
  "layers2d:image math"
  "timeline:layers2d render project"
  "audio:core"
  "sound:audio"
  "desktop:core"
  "ui:desktop"
  "live:core"
  "app:timeline sound desktop ui cli")

# Libraries outside the engine that no tool may link (readelf -d on a tool shows none of them).
set(GLOZMU_DESKTOP_ONLY OpenGL::GL OpenGL::GLU OpenGL::GLX OpenGL::OpenGL GLUT::GLUT X11::X11 PkgConfig::SDL2
    PkgConfig::XRANDR PkgConfig::XXF86VM fltk)

foreach(entry ${GLOZMU_LAYERS})
  string(REPLACE ":" ";" parts "${entry}")
  list(GET parts 0 folder)
  set(uses "")
  list(LENGTH parts n)
  if(n GREATER 1)
    list(GET parts 1 uses)
    separate_arguments(uses)
  endif()
  set(GLOZMU_USES_${folder} ${uses})
  list(APPEND GLOZMU_FOLDERS ${folder})
endforeach()

# Every engine library `folder` may reach: the table's closure.
function(glozmu_reachable folder out)
  set(result "")
  set(queue ${GLOZMU_USES_${folder}})
  while(queue)
    list(POP_FRONT queue next)
    if(NOT next IN_LIST result)
      list(APPEND result ${next})
      list(APPEND queue ${GLOZMU_USES_${next}})
    endif()
  endwhile()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# glozmu_library(EXTERNAL libs...) in src/FOLDER: the folder's library, linking the table's engine
# libraries and the outside libraries named.
function(glozmu_library)
  cmake_parse_arguments(ARG "" "" "EXTERNAL;EXCLUDE" ${ARGN})
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  if(NOT folder IN_LIST GLOZMU_FOLDERS)
    message(FATAL_ERROR "src/${folder} is not in the table of libraries (cmake/GlozmuTargets.cmake)")
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  set(engine "")
  foreach(used ${GLOZMU_USES_${folder}})
    list(APPEND engine glozmu_${used})
  endforeach()
  if(sources)
    add_library(glozmu_${folder} STATIC ${sources})
    target_include_directories(glozmu_${folder} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(glozmu_${folder} PUBLIC ${engine} ${ARG_EXTERNAL})
  else()
    add_library(glozmu_${folder} INTERFACE)
    target_include_directories(glozmu_${folder} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(glozmu_${folder} INTERFACE ${engine} ${ARG_EXTERNAL})
  endif()
  set_property(GLOBAL APPEND PROPERTY GLOZMU_EXTERNAL_${folder} ${ARG_EXTERNAL})
endfunction()

# glozmu_tool(NAME SOURCES ... LIBRARIES ...): an authoring tool, placed beside the player. Tools
# link no windowing, sound or UI library; glozmu_check_graph() holds them to it.
function(glozmu_tool name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
  set_property(GLOBAL APPEND PROPERTY GLOZMU_TOOLS ${name})
endfunction()

# Everything a target links, directly or through the libraries it links.
function(glozmu_link_closure target out)
  set(result "")
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue next)
    if(NOT TARGET ${next})
      continue()
    endif()
    get_target_property(type ${next} TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${next} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(interface ${next} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    foreach(link ${links})
      if(NOT link IN_LIST result AND NOT link MATCHES "^\\$<")
        list(APPEND result ${link})
        list(APPEND queue ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Run once the whole project is read: every engine library links exactly what the table and its
# own outside libraries allow, and no tool reaches a desktop-only library.
function(glozmu_check_graph)
  foreach(folder ${GLOZMU_FOLDERS})
    if(NOT TARGET glozmu_${folder})
      message(FATAL_ERROR "the table names ${folder}, but src/${folder} builds no glozmu_${folder}")
    endif()
    get_property(external GLOBAL PROPERTY GLOZMU_EXTERNAL_${folder})
    set(allowed ${external})
    foreach(used ${GLOZMU_USES_${folder}})
      list(APPEND allowed glozmu_${used})
    endforeach()
    get_target_property(interface glozmu_${folder} INTERFACE_LINK_LIBRARIES)
    get_target_property(type glozmu_${folder} TYPE)
    set(links ${interface})
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct glozmu_${folder} LINK_LIBRARIES)
      list(APPEND links ${direct})
    endif()
    foreach(link ${links})
      if(link AND NOT link IN_LIST allowed AND NOT link MATCHES "^\\$<")
        message(FATAL_ERROR "glozmu_${folder} links ${link}, which the table of libraries "
                            "(cmake/GlozmuTargets.cmake) does not allow")
      endif()
    endforeach()
  endforeach()
  get_property(tools GLOBAL PROPERTY GLOZMU_TOOLS)
  foreach(tool ${tools})
    glozmu_link_closure(${tool} closure)
    foreach(link ${closure})
      if(link IN_LIST GLOZMU_DESKTOP_ONLY)
        message(FATAL_ERROR "the tool ${tool} links ${link}: tools link no OpenGL, X, SDL or FLTK")
      endif()
    endforeach()
  endforeach()
  # The include check reads the same table.
  set(lines "")
  foreach(folder ${GLOZMU_FOLDERS})
    glozmu_reachable(${folder} reachable)
    list(JOIN reachable " " joined)
    string(APPEND lines "${folder}: ${joined}\n")
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/layers.txt "${lines}")
endfunction()

# A test program that runs these programs: they are built before it.
function(glozmu_tests_need target)
  foreach(program ${ARGN})
    if(TARGET ${program})
      add_dependencies(${target} ${program})
    endif()
  endforeach()
endfunction()
