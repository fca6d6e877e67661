# Run by cpack after it made the packages: puts right the debug-symbols
# package it made beside the .deb. CPack lists that package's files in its
# md5sums by their paths in the build tree rather than in the package, so
# dpkg cannot check them; and the package has no copyright file, which a
# debug package takes from the package it belongs to through a link of its
# doc folder. The package is unpacked, mended and packed again; one that
# needs neither is left as it is.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "-dbgsym_[^/]*\\.ddeb$")
    continue()
  endif()
  set(root "${CPACK_TOPLEVEL_DIRECTORY}/debug-package")
  file(REMOVE_RECURSE "${root}")
  execute_process(COMMAND dpkg-deb --raw-extract "${deb}" "${root}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-deb cannot unpack ${deb}")
  endif()
  file(READ "${root}/DEBIAN/md5sums" sums)
  # "SUM  /build/tree/..._CPack_Packages/.../NAME-dbgsym/usr/lib/..." becomes
  # "SUM  usr/lib/...".
  string(REGEX REPLACE "(^|\n)([0-9a-f]+)  /[^\n]*-dbgsym/" "\\1\\2  " fixed "${sums}")
  file(STRINGS "${root}/DEBIAN/control" name REGEX "^Package: .*-dbgsym$")
  string(REGEX REPLACE "^Package: (.*)-dbgsym$" "\\1" name "${name}")
  if(NOT name)
    message(FATAL_ERROR "${deb} names no debug-symbols package")
  endif()
  set(doc "${root}/usr/share/doc/${name}-dbgsym")
  if(fixed STREQUAL sums AND EXISTS "${doc}")
    continue()
  endif()
  file(WRITE "${root}/DEBIAN/md5sums" "${fixed}")
  if(NOT EXISTS "${doc}" AND NOT IS_SYMLINK "${doc}")
    file(MAKE_DIRECTORY "${root}/usr/share/doc")
    file(CREATE_LINK "${name}" "${doc}" SYMBOLIC)
  endif()
  execute_process(COMMAND dpkg-deb --root-owner-group -Zgzip --build "${root}" "${deb}"
                  OUTPUT_QUIET RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-deb cannot pack ${deb} again")
  endif()
  file(REMOVE_RECURSE "${root}")
  message(STATUS "Mended the debug package ${deb}")
endforeach()
