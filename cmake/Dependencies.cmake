# Every library comes from a Debian package installed by tools/setup.sh.
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(fmt REQUIRED)
find_package(spdlog REQUIRED)
find_package(CLI11 REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(CURL REQUIRED)
find_package(ZLIB REQUIRED)
# libcrypto of OpenSSL: SHA-1, MD5 and HMAC-SHA256 of the device identifiers.
find_package(OpenSSL 3.0 REQUIRED COMPONENTS Crypto)
find_package(Bullet REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)

# Bullet ships an old-style config: wrap it in one imported target.
if(NOT TARGET brim_bullet)
  add_library(brim_bullet INTERFACE)
  target_include_directories(brim_bullet SYSTEM INTERFACE ${BULLET_INCLUDE_DIRS})
  target_link_libraries(brim_bullet INTERFACE ${BULLET_LIBRARIES})
endif()

# Recast/Detour have no CMake config: link by library name.
find_library(RECAST_LIB Recast REQUIRED)
find_library(DETOUR_LIB Detour REQUIRED)
find_library(DETOUR_CROWD_LIB DetourCrowd REQUIRED)
find_path(RECAST_INCLUDE recastnavigation/Recast.h REQUIRED)
if(NOT TARGET brim_recast)
  add_library(brim_recast INTERFACE)
  target_include_directories(brim_recast SYSTEM INTERFACE ${RECAST_INCLUDE})
  target_link_libraries(brim_recast INTERFACE ${DETOUR_CROWD_LIB} ${DETOUR_LIB} ${RECAST_LIB})
endif()

find_path(STB_INCLUDE stb/stb_image_write.h REQUIRED)
if(NOT TARGET brim_stb)
  add_library(brim_stb INTERFACE)
  target_include_directories(brim_stb SYSTEM INTERFACE ${STB_INCLUDE}/stb)
endif()

# cpp-httplib, for local peers in tests only. The Debian package ships it split:
# declarations in httplib.h, the code in libcpp-httplib.so, built with TLS and
# compression support; the same switches must be on in users or the classes differ.
find_path(HTTPLIB_INCLUDE httplib.h REQUIRED)
find_library(HTTPLIB_LIBRARY cpp-httplib REQUIRED)
if(NOT TARGET brim_httplib)
  add_library(brim_httplib INTERFACE)
  target_include_directories(brim_httplib SYSTEM INTERFACE ${HTTPLIB_INCLUDE})
  target_compile_definitions(brim_httplib INTERFACE
    CPPHTTPLIB_OPENSSL_SUPPORT CPPHTTPLIB_ZLIB_SUPPORT CPPHTTPLIB_BROTLI_SUPPORT)
  target_link_libraries(brim_httplib INTERFACE ${HTTPLIB_LIBRARY})
endif()
