# One static library per subsystem folder; every .cpp in the folder belongs to it, so adding a
# module never means editing a build file. A folder without sources yet is an interface library.
function(glozmu_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT DEFINED ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(ARG_SOURCES)
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# Every engine library, for tools, tests, benchmarks and fuzz targets that may touch any of them.
set(GLOZMU_ALL_LIBS glozmu_app glozmu_timeline glozmu_layers2d glozmu_render glozmu_scene glozmu_mesh
    glozmu_image glozmu_hwl glozmu_vecmath glozmu_project glozmu_storage glozmu_ui glozmu_desktop glozmu_sound
    glozmu_live_protocol glozmu_core)

# A test program that runs a tool (glozmu_tests_run_tool(glozmu_timeline_tests glozmu-sqp) in the
# tool's folder). The tests are defined after the tools, so the dependency is added once the whole
# project has been read.
function(glozmu_tests_run_tool tests tool)
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY \"${PROJECT_SOURCE_DIR}\" CALL glozmu_add_tool_dependency ${tests} ${tool})")
endfunction()
function(glozmu_add_tool_dependency tests tool)
  if(TARGET ${tests})
    add_dependencies(${tests} ${tool})
  endif()
endfunction()

# Links a library into a target that may not be built in this configuration (tests, benchmarks).
function(glozmu_link_if_target target library)
  if(TARGET ${target})
    target_link_libraries(${target} PRIVATE ${library})
  endif()
endfunction()
