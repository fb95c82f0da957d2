# cmake -DSOURCE_DIR=<tree> -DQT_GUI_INCLUDES=<QtGui dir> -DQT_WIDGETS_INCLUDES=<QtWidgets dir> -P check_layers.cmake
#
# The layers of the program: a folder includes headers of its own and of the
# folders below it, never of one above it, and folders of one level never
# include each other in a circle. Nothing in morning/ or below includes a
# header of Qt Gui or Qt Widgets.
cmake_minimum_required(VERSION 3.25)

# Each folder and its level; a higher level may use the lower ones.
set(levels platform=0 sources=1 refdb=2 report=2 deliver=2 morning=3 window=4 app=5)
set(no_gui_above 3) # levels up to this one: no Gui, no Widgets

foreach(entry IN LISTS levels)
    string(REPLACE "=" ";" pair "${entry}")
    list(GET pair 0 folder)
    list(GET pair 1 level)
    set(level_${folder} ${level})
    list(APPEND folders ${folder})
endforeach()

# Headers of Qt Gui and Widgets, by the names they are included by.
set(gui_headers "")
foreach(dir IN ITEMS "${QT_GUI_INCLUDES}" "${QT_WIDGETS_INCLUDES}")
    get_filename_component(module "${dir}" NAME)
    file(GLOB names RELATIVE "${dir}" "${dir}/*")
    foreach(name IN LISTS names)
        list(APPEND gui_headers "${name}" "${module}/${name}")
    endforeach()
    list(APPEND gui_headers "${module}")
endforeach()

set(problems "")
set(edges "")
foreach(folder IN LISTS folders)
    file(GLOB_RECURSE files "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
    foreach(file IN LISTS files)
        file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
        file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*" "\\1" header "${line}")
            if(header MATCHES "^([a-z_]+)/")
                set(other "${CMAKE_MATCH_1}")
                if(DEFINED level_${other} AND NOT other STREQUAL folder)
                    if(level_${other} GREATER level_${folder})
                        list(APPEND problems "${shown} includes ${header}, a folder above its own")
                    elseif(level_${other} EQUAL level_${folder})
                        list(APPEND edges "${folder}>${other}")
                    endif()
                endif()
            endif()
            if(level_${folder} LESS_EQUAL no_gui_above AND header IN_LIST gui_headers)
                list(APPEND problems "${shown} includes ${header}, a header of Qt Gui or Widgets")
            endif()
        endforeach()
    endforeach()
endforeach()

# Folders of one level may use each other one way only.
list(REMOVE_DUPLICATES edges)
foreach(edge IN LISTS edges)
    string(REPLACE ">" ";" pair "${edge}")
    list(GET pair 0 from)
    list(GET pair 1 to)
    if("${to}>${from}" IN_LIST edges)
        list(APPEND problems "${from} and ${to} include each other")
    endif()
endforeach()

if(problems)
    list(REMOVE_DUPLICATES problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "layers broken:\n  ${text}")
endif()
message(STATUS "layers hold")
