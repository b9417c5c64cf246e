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
set(GLOZMU_ALL_LIBS glozmu_app glozmu_timeline glozmu_layers2d glozmu_render glozmu_scene
    glozmu_image glozmu_vecmath glozmu_storage glozmu_platform)
