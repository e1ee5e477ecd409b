// Finding the host application Brisvale: its folder and version in the
// registry, and whether the plug-in's first file may be written there.
#pragma once

#include <string>

enum class HostCheckResult { NotInstalled, TooOld, AccessDenied, Ready };

// The oldest host version the plug-in runs in: 1.53.
constexpr int kHostMajorVersion = 1;
constexpr int kHostMinorVersion = 53;

// The version gate, from what the registry gave: NotInstalled, TooOld, or
// Ready when the host is accepted (the access check comes after).
HostCheckResult GateByVersion(const std::string& hostDir, int major, int minor);

// Reads the host's folder into HostDir (whenever it was read) and its version,
// and checks the target. Raises the registry layer's error for a folder value
// that is not a string.
HostCheckResult CheckHost();

// True when the first plug-in file cannot be written for lack of rights.
bool TargetAccessDenied();

// Open the existing file, or create (truncate) it, for reading and writing
// with no sharing; each closes it at once. True when it could be opened.
bool CanOpenForWrite(const std::string& path);
bool CanCreateForWrite(const std::string& path);

// The empty file the access check created, if it did; empty otherwise.
extern std::string EmptyTargetCreatedByCheck;
