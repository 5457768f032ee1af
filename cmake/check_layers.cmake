# Fails when a file under src/ includes what its floor may not include
# (floors.cmake): folders include downwards only.
#   cmake -DSRC=<path to src> -P check_layers.cmake
#
# Every file is read, whatever its name, since any file can be included,
# and its lines are joined where the preprocessor joins them. Our headers
# are included as "folder/file" and in no other way: the folder a floor, no
# "." or "..", the file under src/ and none of that path beside the
# includer, where the compiler would look first. Angle brackets are for the
# system's headers and never name a floor or a file under src/. An include
# the check cannot read (through a macro, behind a comment, as a digraph,
# include_next or import) fails too, since it could not be checked.
cmake_minimum_required(VERSION 3.20)
if(NOT SRC)
  message(FATAL_ERROR "check_layers: SRC is not set")
endif()
get_filename_component(SRC "${SRC}" ABSOLUTE)
include("${CMAKE_CURRENT_LIST_DIR}/floors.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/floor_reach.cmake")

foreach(floor IN LISTS BREVILON_FLOORS)
  brevilon_floors_reach(allowed_${floor} ${floor})
endforeach()
brevilon_floors_reach(allowed_engine ${BREVILON_ENGINE_BELOW})
list(APPEND allowed_engine ${BREVILON_ENGINE_BELOW})
list(JOIN BREVILON_ENGINE_BELOW ", " engine_below_text)

set(violations "")
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${SRC}/*")
foreach(file IN LISTS entries)
  file(RELATIVE_PATH rel "${SRC}" "${file}")
  if(IS_SYMLINK "${file}")
    # A link would let an allowed path lead into another floor.
    string(APPEND violations "\n  ${rel}: a symbolic link; src/ holds files and folders only")
    continue()
  elseif(IS_DIRECTORY "${file}")
    continue()
  endif()
  string(REGEX MATCH "^[^/]+" folder "${rel}")
  set(floor "")
  set(engine FALSE)
  if(NOT folder STREQUAL rel)  # a file beside the floors, the program's entry, is above them all
    if(NOT folder IN_LIST BREVILON_FLOORS)
      string(APPEND violations "\n  ${rel}: folder ${folder}/ is not a floor of cmake/floors.cmake")
      continue()
    endif()
    set(floor ${folder})
    string(REGEX REPLACE "\\.[^./]*$" "" stem "${rel}")
    if(stem IN_LIST BREVILON_ENGINE_FILES)
      set(engine TRUE)
    endif()
  endif()
  get_filename_component(dir "${file}" DIRECTORY)

  file(READ "${file}" text)
  # Lines end as the preprocessor ends them (LF, CR LF or CR alone) and are
  # joined where it joins them; then the characters CMake lists treat
  # specially are replaced, so that each line stays one item.
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\r" "\n" text "${text}")
  string(REGEX REPLACE "\\\\[ \t]*\n" "" text "${text}")
  string(REGEX REPLACE "[][;\\\\]" "_" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  list(FILTER lines INCLUDE REGEX "#|%:")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\"")
      set(header "${CMAKE_MATCH_1}")
      set(quoted TRUE)
    elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>]*)>")
      set(header "${CMAKE_MATCH_1}")
      set(quoted FALSE)
    elseif(line MATCHES "(^|\\*/)[^!-~]*(#|%:)([^!-~]|/\\*.*\\*/)*(include|import)")
      # Any other directive that could include: blanks of every kind, a byte
      # order mark or a comment before it, a digraph, include_next, import.
      string(STRIP "${line}" line)
      string(APPEND violations "\n  ${rel}: `${line}`: an include the check cannot read; write #include \"folder/file\"")
      continue()
    else()
      continue()
    endif()
    string(REGEX REPLACE "/.*" "" target "${header}")
    set(odd_path FALSE)
    if(header MATCHES "^/|(^|/)\\.\\.?(/|$)|//")
      set(odd_path TRUE)
    endif()

    if(NOT quoted)
      if(odd_path OR target IN_LIST BREVILON_FLOORS OR EXISTS "${SRC}/${header}")
        string(APPEND violations "\n  ${rel} includes <${header}>: angle brackets are for the system's headers; ours are \"folder/file\"")
      endif()
      continue()
    endif()
    if(odd_path)
      string(APPEND violations "\n  ${rel} includes \"${header}\": not a plain path (\".\", \"..\", an empty part or a leading \"/\")")
      continue()
    elseif(NOT header MATCHES "/" OR NOT target IN_LIST BREVILON_FLOORS)
      string(APPEND violations "\n  ${rel} includes \"${header}\": our headers are included as \"folder/file\", the folder a floor")
      continue()
    elseif(NOT EXISTS "${SRC}/${header}" OR IS_DIRECTORY "${SRC}/${header}")
      string(APPEND violations "\n  ${rel} includes \"${header}\": no such file under src/")
      continue()
    elseif(NOT dir STREQUAL SRC AND EXISTS "${dir}/${header}")
      string(APPEND violations "\n  ${rel} includes \"${header}\": a file of that path beside it would be found first")
      continue()
    endif()

    if(floor STREQUAL "")
      continue()
    elseif(engine)
      string(REGEX REPLACE "\\.[^./]*$" "" header_stem "${header}")
      if(NOT target IN_LIST allowed_engine AND NOT header_stem IN_LIST BREVILON_ENGINE_FILES)
        string(APPEND violations "\n  ${rel} includes \"${header}\": an engine file includes ${engine_below_text} and engine files only")
      endif()
    elseif(NOT target STREQUAL floor AND NOT target IN_LIST allowed_${floor})
      string(APPEND violations "\n  ${rel} includes \"${header}\": ${target}/ is above or beside ${floor}/")
    endif()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "Includes against the floors of cmake/floors.cmake (docs/ARCHITECTURE.md):${violations}")
endif()
