# The installed tree: the host and its add-on, the libraries with their headers, a CMake package and pkg-config files.
#
#   bin/ostrel
#   lib/ostrel/add-ons/aPly.so
#   lib/libKAV.so.1, lib/libCorvel.so.1, lib/libOstrelDocument.so.1, lib/libOstrelWriter.so.1, lib/libOstrelPly.so.1
#   (and their development links)
#   include/ostrel/*.h
#   lib/cmake/ostrel/   find_package(ostrel 1.0 CONFIG): ostrel::KAV, ostrel::Corvel, ostrel::containers, ostrel::Document, ostrel::Writer,
#                       ostrel::Ply
#   lib/pkgconfig/      ostrel-kav.pc, ostrel-corvel.pc, ostrel-document.pc, ostrel-writer.pc, ostrel-ply.pc
#   share/man/man1/ostrel.1
#
# Every path inside the tree is relative, so it works from whatever prefix it
# is installed to (cmake --install BUILD --prefix DIR).
include(CMakePackageConfigHelpers)

set(OSTREL_CMAKE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/ostrel)

# The host finds the libraries, and the add-on finds them, by paths from
# their own folders.
file(RELATIVE_PATH libraries_from_bin ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
file(RELATIVE_PATH libraries_from_add_ons ${CMAKE_INSTALL_FULL_LIBDIR}/ostrel/add-ons ${CMAKE_INSTALL_FULL_LIBDIR})
string(REGEX REPLACE "/$" "" libraries_from_add_ons "${libraries_from_add_ons}")
# The build tree keeps the same paths (the libraries in its lib/, the
# add-on in lib/ostrel/add-ons/, the host one folder deep), so the built
# programs use the installed run paths too.
set_target_properties(ostrel PROPERTIES INSTALL_RPATH "$ORIGIN/${libraries_from_bin}" BUILD_WITH_INSTALL_RPATH ON)
set_target_properties(ostrel_aPly PROPERTIES INSTALL_RPATH "$ORIGIN/${libraries_from_add_ons}"
                                             BUILD_WITH_INSTALL_RPATH ON)
install(TARGETS ostrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS ostrel_aPly LIBRARY DESTINATION ${OSTREL_ADD_ON_INSTALL_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/host/ostrel.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

get_property(public_targets GLOBAL PROPERTY OSTREL_PUBLIC_TARGETS)
get_property(public_headers GLOBAL PROPERTY OSTREL_PUBLIC_HEADERS)
install(TARGETS ${public_targets} EXPORT ostrelTargets LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${public_headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/ostrel)

install(EXPORT ostrelTargets NAMESPACE ostrel:: DESTINATION ${OSTREL_CMAKE_INSTALL_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/ostrelConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/ostrelConfig.cmake
                              INSTALL_DESTINATION ${OSTREL_CMAKE_INSTALL_DIR}
                              PATH_VARS OSTREL_ADD_ON_INSTALL_DIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/ostrelConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/ostrelConfig.cmake ${PROJECT_BINARY_DIR}/ostrelConfigVersion.cmake
        DESTINATION ${OSTREL_CMAKE_INSTALL_DIR})

# pkg-config files, one per library; each names the prefix by its own place
# in the tree, and all give the add-on folder as the variable addondir.
file(RELATIVE_PATH OSTREL_PC_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" OSTREL_PC_PREFIX "${OSTREL_PC_PREFIX}")
# A program linked with the flags finds the libraries at run time too: the
# run path goes into Libs, unless the libraries go where the loader looks
# anyway (a system prefix such as /usr).
set(OSTREL_PC_RPATH " -Wl,-rpath,\${libdir}")
if(CMAKE_INSTALL_FULL_LIBDIR IN_LIST CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES)
  set(OSTREL_PC_RPATH "")
endif()
function(ostrel_pkg_config pc_name pc_library pc_requires pc_description)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/ostrel.pc.in ${PROJECT_BINARY_DIR}/pkgconfig/${pc_name}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/${pc_name}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endfunction()
ostrel_pkg_config(ostrel-kav KAV ""
  "libKAV, ostrel's parser framework: parser bases, byte input, text output, add-on loading")
ostrel_pkg_config(ostrel-corvel Corvel "ostrel-kav = ${PROJECT_VERSION}"
  "libCorvel, ostrel's scene library: scenes, objects, faces, materials, lights")
ostrel_pkg_config(ostrel-document OstrelDocument ""
  "libOstrelDocument, ostrel's PLY document: every element, property, comment and value of a file, by name")
ostrel_pkg_config(ostrel-writer OstrelWriter "ostrel-document = ${PROJECT_VERSION}"
  "libOstrelWriter, ostrel's PLY writer: a document written back as PLY in any encoding")
ostrel_pkg_config(ostrel-ply OstrelPly "ostrel-corvel = ${PROJECT_VERSION}, ostrel-document = ${PROJECT_VERSION}, ostrel-writer = ${PROJECT_VERSION}"
  "libOstrelPly, ostrel's PLY reader: one call reads a PLY file into a scene")
