# Every external dependency, found once. Targets that need one link the imported target named here.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(Boost 1.74 REQUIRED COMPONENTS serialization filesystem system date_time iostreams)
find_package(nlohmann_json 3 REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(SQLite3 REQUIRED)

pkg_check_modules(LIBUSB REQUIRED IMPORTED_TARGET libusb-1.0)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(HUNSPELL REQUIRED IMPORTED_TARGET hunspell)
pkg_check_modules(FFTW3F REQUIRED IMPORTED_TARGET fftw3f)
# The English dictionaries the bundle carries beside the product's own word list (hunspell-en-us).
find_file(QNX_HUNSPELL_EN_AFF en_US.aff PATHS /usr/share/hunspell NO_DEFAULT_PATH REQUIRED)
find_file(QNX_HUNSPELL_EN_DIC en_US.dic PATHS /usr/share/hunspell NO_DEFAULT_PATH REQUIRED)
pkg_check_modules(SYSIMG REQUIRED IMPORTED_TARGET libpng libjpeg zlib)
# giflib has no pkg-config file: CMake's own module finds it (libgif-dev).
find_package(GIF 5 REQUIRED)

# rapidxml and utfcpp are header-only; Debian puts rapidxml in /usr/include/rapidxml.
find_path(RAPIDXML_INCLUDE_DIR rapidxml.hpp PATH_SUFFIXES rapidxml REQUIRED)
add_library(qnx_rapidxml INTERFACE)
target_include_directories(qnx_rapidxml SYSTEM INTERFACE ${RAPIDXML_INCLUDE_DIR})
find_path(UTFCPP_INCLUDE_DIR utf8.h PATH_SUFFIXES utf8cpp REQUIRED)
add_library(qnx_utfcpp INTERFACE)
target_include_directories(qnx_utfcpp SYSTEM INTERFACE ${UTFCPP_INCLUDE_DIR})

# POCO: only the components the update manager and firmware download use.
find_package(Poco QUIET COMPONENTS Foundation Net NetSSL Crypto Util XML Zip JSON)

include(QnxJuce)
include(QnxVst3Sdk)
include(QnxVst3Bundle)
