// The maker's web addresses behind the two link buttons. The host is a build setting.
#pragma once

#include <string>

#ifndef KELVARA_MAKER_HOST
#error "KELVARA_MAKER_HOST must name the maker's web host"
#endif

inline std::string HomePageAddress() { return std::string("http://") + KELVARA_MAKER_HOST; }
inline std::string DownloadAddress() { return HomePageAddress() + "/brsvllight.zip"; }
