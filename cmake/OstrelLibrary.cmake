# ostrel_public_library: what makes a library target part of the installed package.

# ostrel_public_library(TARGET NAME): TARGET becomes ostrel::NAME, under that
# name both as an ALIAS here (for add_subdirectory and FetchContent users) and
# as an imported target of the installed package. Every header in the
# calling folder is public: installed flat into include/ostrel/, where the
# headers' quoted includes find each other, and linked into the build tree's
# include/ostrel/, so that `#include <ostrel/pScene.h>` works from both. A
# shared library is versioned, with the major version in its SONAME, and
# finds the package's other libraries beside itself, in the build tree's
# lib/ as once installed.
function(ostrel_public_library target name)
  add_library(ostrel::${name} ALIAS ${target})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${name})

  get_target_property(type ${target} TYPE)
  set(scope PUBLIC)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  elseif(type STREQUAL "SHARED_LIBRARY")
    # Built into the library folder the tree installs them to, with the run
    # path they are installed with: the build tree's host then loads them as
    # the installed one does, from one folder named relative to its own,
    # rather than searching every library (the system's too) through each
    # library's folder and an empty entry (the working directory) first.
    set_target_properties(${target} PROPERTIES
      VERSION ${PROJECT_VERSION}
      SOVERSION ${PROJECT_VERSION_MAJOR}
      LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/${CMAKE_INSTALL_LIBDIR}
      INSTALL_RPATH "$ORIGIN"
      BUILD_WITH_INSTALL_RPATH ON)
    # Fewer symbols for the loader to look up at every start: the headers'
    # inline members are compiled into each user, not exported, and the
    # library's calls of its own functions are bound when it is linked.
    target_compile_options(${target} PRIVATE -fvisibility-inlines-hidden)
    target_link_options(${target} PRIVATE LINKER:-Bsymbolic-functions)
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
