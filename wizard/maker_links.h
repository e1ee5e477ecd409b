// The maker's web addresses behind the two link buttons. The host is a build setting.
#pragma once

#include "framework/text.h"

#ifndef KELVARA_MAKER_HOST
#error "KELVARA_MAKER_HOST must name the maker's web host"
#endif

// Over https, both: a download over plain http can be altered on its way.
inline fw::String HomePageAddress() { return fw::String("https://") + KELVARA_MAKER_HOST; }
inline fw::String DownloadAddress() { return HomePageAddress() + "/brsvllight.zip"; }
