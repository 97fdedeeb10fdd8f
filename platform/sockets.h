// The sockets layer of the process: start-up and clean-up with their error codes. Nothing here
// opens a socket; the layer only counts its users, as the programs rely on no more.
#pragma once

constexpr int SOCKET_ERROR = -1;
constexpr int WSAEINVAL = 10022;         // nothing to act on
constexpr int WSAEINPROGRESS = 10036;    // a blocking sockets call is in progress
constexpr int WSANOTINITIALISED = 10093; // clean-up without a matching start-up

// Registers one user of the sockets layer. Returns 0.
int WSAStartup();

// Ends one user's registration: 0, or SOCKET_ERROR with the reason for WSAGetLastError.
// Safe to call from a signal handler.
int WSACleanup();

// The reason for the latest failure of this layer.
int WSAGetLastError();

// Cancels the blocking call in progress. This layer makes no blocking calls, so there is never one
// to cancel: SOCKET_ERROR with WSAEINVAL.
int WSACancelBlockingCall();
