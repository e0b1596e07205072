# ostrel_public_library: what makes a library target part of the installed package.

# ostrel_public_library(TARGET NAME): TARGET becomes ostrel::NAME, under that
# name both as an ALIAS here (for add_subdirectory and FetchContent users) and
# as an imported target of the installed package. Every header in the
# calling folder is public: installed flat into include/ostrel/, where the
# headers' quoted includes find each other, and linked into the build tree's
# include/ostrel/, so that `#include <ostrel/pScene.h>` works from both. A
# shared library is versioned, with the major version in its SONAME, and
# finds the package's other libraries beside itself once installed.
function(ostrel_public_library target name)
  add_library(ostrel::${name} ALIAS ${target})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${name})

  get_target_property(type ${target} TYPE)
  set(scope PUBLIC)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  elseif(type STREQUAL "SHARED_LIBRARY")
    set_target_properties(${target} PROPERTIES
      VERSION ${PROJECT_VERSION}
      SOVERSION ${PROJECT_VERSION_MAJOR}
      INSTALL_RPATH "$ORIGIN")
  endif()

  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/include/ostrel)
  foreach(header IN LISTS headers)
    get_filename_component(file ${header} NAME)
    file(CREATE_LINK ${header} ${PROJECT_BINARY_DIR}/include/ostrel/${file} SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${scope}
    $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}>
    $<BUILD_INTERFACE:${PROJECT_BINARY_DIR}/include>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  # Consumers compile with the language level the headers are written in.
  target_compile_features(${target} ${scope} cxx_std_17)

  set_property(GLOBAL APPEND PROPERTY OSTREL_PUBLIC_TARGETS ${target})
  set_property(GLOBAL APPEND PROPERTY OSTREL_PUBLIC_HEADERS ${headers})
endfunction()
