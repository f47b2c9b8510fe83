# One static library per subsystem folder, and a build that keeps the arrows between them pointing
# one way. A library's sources include headers as "folder/Header.h"; the source tree itself is not
# on any include path. Instead every library gets an include folder of its own in the build tree,
#     <build>/layers/<folder>/<folder>  ->  <source>/<folder>
# and hands it on only to the targets that link it. A folder therefore sees its own headers and
# those of the libraries it declares with target_link_libraries, and nothing else: a lower library
# that includes a higher one no longer compiles.
#
# A new folder needs a CMakeLists.txt of two lines, and an add_subdirectory line in the top one:
#     k2a_library(k2a_sessions)
#     target_link_libraries(k2a_sessions PUBLIC k2a_rundata Qt6::Core)

set(K2A_LAYERS_DIR ${CMAKE_BINARY_DIR}/layers)

# Makes <folder> includable as "<folder>/..." by the targets that use `target`.
function(k2a_expose_folder target scope folder_path)
    get_filename_component(folder ${folder_path} NAME)
    set(root ${K2A_LAYERS_DIR}/${folder})
    file(MAKE_DIRECTORY ${root})
    if(NOT IS_SYMLINK ${root}/${folder})
        file(CREATE_LINK ${folder_path} ${root}/${folder} SYMBOLIC)
    endif()
    target_include_directories(${target} ${scope} ${root})
endfunction()

# The library of the current folder: its .cpp, .h and .qrc files, except main_*.cpp (programs).
function(k2a_library name)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
    list(FILTER sources EXCLUDE REGEX "/main_[^/]*\\.cpp$")
    add_library(${name} STATIC ${sources})
    k2a_expose_folder(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    # "../other/Header.h" would step around the include folders.
    foreach(source ${sources})
        file(STRINGS ${source} escapes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*\\.\\./")
        if(escapes)
            message(FATAL_ERROR "${source} includes a header by a relative path out of its folder: "
                "${escapes}\nInclude it as \"folder/Header.h\" and link its library.")
        endif()
    endforeach()
endfunction()
