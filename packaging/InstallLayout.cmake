# Where `cmake --install` puts things, relative to the prefix. Read before src/ so that the player
# can be told where its live-link library and the sample production sit relative to itself.
include(GNUInstallDirs)

# A private plugin, not a library for other programs: its own folder, outside the linker's search,
# under the architecture's library folder where the system has one (Debian's multiarch).
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(GLOZMU_INSTALL_LIBRARY_DIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/glozmu)
else()
  set(GLOZMU_INSTALL_LIBRARY_DIR lib/glozmu)
endif()
set(GLOZMU_INSTALL_DATA_DIR ${CMAKE_INSTALL_DATADIR}/glozmu)
set(GLOZMU_INSTALL_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/glozmu)

# The same seen from the installed player's folder.
cmake_path(RELATIVE_PATH GLOZMU_INSTALL_LIBRARY_DIR BASE_DIRECTORY ${CMAKE_INSTALL_BINDIR}
           OUTPUT_VARIABLE GLOZMU_LIBRARY_FROM_PLAYER)
cmake_path(RELATIVE_PATH GLOZMU_INSTALL_DATA_DIR BASE_DIRECTORY ${CMAKE_INSTALL_BINDIR}
           OUTPUT_VARIABLE GLOZMU_DATA_FROM_PLAYER)
