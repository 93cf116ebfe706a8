# Removes from the staged program folder every file that no deliverable
# registers any more (and folders left empty), so that an old tree never
# ships or installs a stale file.
#   cmake -DFOLDER=<program folder> -DLIST=<file of staged paths, one a line> -P prune_program_folder.cmake
cmake_minimum_required(VERSION 3.25)
file(STRINGS ${LIST} staged)
file(GLOB_RECURSE present LIST_DIRECTORIES false ${FOLDER}/*)
foreach(file IN LISTS present)
  if(NOT file IN_LIST staged)
    message(STATUS "Removing ${file}: no longer part of the program folder")
    file(REMOVE ${file})
  endif()
endforeach()
file(GLOB_RECURSE folders LIST_DIRECTORIES true ${FOLDER}/*)
list(SORT folders ORDER DESCENDING)  # deepest first
foreach(folder IN LISTS folders)
  if(IS_DIRECTORY ${folder})
    file(GLOB left ${folder}/*)
    if(NOT left)
      file(REMOVE_RECURSE ${folder})  # empty: nothing but the folder goes
    endif()
  endif()
endforeach()
