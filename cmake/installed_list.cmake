# Run last by `cmake --install`: writes what this installation wrote, as
# paths under the prefix, into share/brevilon/installed-files.txt beside it,
# so that `make uninstall` with the same PREFIX and DESTDIR removes exactly
# those files, then the list, then the folders of Brevilon's own. Needs
# DATADIR and DOCDIR set.
set(list_text "")
foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
  # Under the prefix, whether or not the staging root is named in front.
  if(NOT "$ENV{DESTDIR}" STREQUAL "")
    string(FIND "${file}" "$ENV{DESTDIR}" at)
    if(at EQUAL 0)
      string(LENGTH "$ENV{DESTDIR}" length)
      string(SUBSTRING "${file}" ${length} -1 file)
    endif()
  endif()
  file(RELATIVE_PATH relative "${CMAKE_INSTALL_PREFIX}" "${file}")
  string(APPEND list_text "file ${relative}\n")
endforeach()
foreach(dir "${DATADIR}/brevilon/samples" "${DATADIR}/brevilon" "${DOCDIR}")
  if(NOT IS_ABSOLUTE "${dir}")
    string(APPEND list_text "dir ${dir}\n")
  endif()
endforeach()
file(WRITE "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${DATADIR}/brevilon/installed-files.txt" "${list_text}")
