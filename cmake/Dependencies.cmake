# The system's libraries; see the install line in scripts/install-deps.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(Boost 1.74 REQUIRED)
find_package(OpenSSL 3.0 REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(GTest 1.12 REQUIRED)
find_package(benchmark 1.7 REQUIRED)
# The MongoDB client library (C) of the MongoDB account and profile stores.
pkg_check_modules(MONGOC REQUIRED IMPORTED_TARGET libmongoc-1.0)
