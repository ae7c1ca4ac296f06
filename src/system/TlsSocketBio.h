#pragma once

struct bio_st;

// An OpenSSL BIO over a socket that sends with MSG_NOSIGNAL: OpenSSL's own socket BIO writes
// with write(), and a peer that has gone would end the whole program with SIGPIPE. The BIO
// never closes the socket. Without room for one, nullptr.
bio_st *newSocketBio(int fd);
