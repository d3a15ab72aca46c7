# The system's libraries; see the install line in scripts/install-deps.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(Boost 1.74 REQUIRED)
find_package(OpenSSL 3.0 REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(CURL REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
# The log console's line frame (time stamp, one write per line) and its file.
find_package(spdlog 1.10 REQUIRED)
find_package(GTest 1.12 REQUIRED)
find_package(benchmark 1.7 REQUIRED)
pkg_check_modules(ENET REQUIRED IMPORTED_TARGET libenet)
find_package(box2d 2.4 REQUIRED)
# Recast/Detour ships no CMake config and no pkg-config file.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
foreach(lib Recast Detour DetourCrowd DetourTileCache)
  find_library(${lib}_LIB ${lib} REQUIRED)
  if(NOT TARGET recast::${lib})
    add_library(recast::${lib} UNKNOWN IMPORTED)
    set_target_properties(recast::${lib} PROPERTIES IMPORTED_LOCATION ${${lib}_LIB}
      INTERFACE_INCLUDE_DIRECTORIES ${RECAST_INCLUDE_DIR})
  endif()
endforeach()
# The window, sprites, text and sound of the client; Dear ImGui for developer overlays.
find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_image REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
# Debian's ImGui archive lacks the SDL_Renderer back end; its source ships with the package.
set(ZARVO_IMGUI_SDLRENDERER "/usr/share/doc/libimgui-dev/examples/backends/imgui_impl_sdlrenderer.cpp"
  CACHE FILEPATH "Source of ImGui's SDL_Renderer back end")
# The MongoDB client library (C) of the MongoDB account and profile stores.
pkg_check_modules(MONGOC REQUIRED IMPORTED_TARGET libmongoc-1.0)
# Bullet's collision world for the 3D samples' triggers and character mover. Debian's
# default config is the single-precision build (no definitions); its paths are relative
# to BULLET_ROOT_DIR. Only the collision library (with LinearMath) is linked.
find_package(Bullet REQUIRED)
if(NOT TARGET bullet::collision)
  add_library(bullet::collision INTERFACE IMPORTED)
  set_target_properties(bullet::collision PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${BULLET_ROOT_DIR}/${BULLET_INCLUDE_DIR}
    INTERFACE_LINK_LIBRARIES "BulletCollision;LinearMath")
endif()
