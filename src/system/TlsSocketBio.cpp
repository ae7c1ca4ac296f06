#include "system/TlsSocketBio.h"

#include <openssl/bio.h>

#include <cerrno>
#include <cstdint>

#include <sys/socket.h>

namespace {

int socketOf(BIO *bio)
{
    return int(reinterpret_cast<std::intptr_t>(BIO_get_data(bio)));
}

// A call that would wait, or was interrupted, is one to try again once the socket is ready.
bool retryable()
{
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

int socketWrite(BIO *bio, const char *data, int size)
{
    BIO_clear_retry_flags(bio);
    const ssize_t n = ::send(socketOf(bio), data, size_t(size), MSG_NOSIGNAL);
    if (n < 0 && retryable())
        BIO_set_retry_write(bio);
    return int(n);
}

int socketRead(BIO *bio, char *buffer, int size)
{
    BIO_clear_retry_flags(bio);
    const ssize_t n = ::recv(socketOf(bio), buffer, size_t(size), 0);
    if (n < 0 && retryable())
        BIO_set_retry_read(bio);
    else if (n == 0 && size > 0)
        BIO_set_flags(bio, BIO_FLAGS_IN_EOF);
    return int(n);
}

long socketControl(BIO *bio, int command, long, void *)
{
    // OpenSSL tells a peer that closed without close_notify from a failed read by BIO_eof.
    if (command == BIO_CTRL_EOF)
        return BIO_test_flags(bio, BIO_FLAGS_IN_EOF) != 0;
    // The record layer flushes after each flight; nothing is buffered here.
    return command == BIO_CTRL_FLUSH ? 1 : 0;
}

BIO_METHOD *socketMethod()
{
    static BIO_METHOD *const method = [] {
        BIO_METHOD *made = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "zelvano socket");
        if (made) {
            BIO_meth_set_write(made, socketWrite);
            BIO_meth_set_read(made, socketRead);
            BIO_meth_set_ctrl(made, socketControl);
            BIO_meth_set_create(made, [](BIO *bio) {
                BIO_set_init(bio, 1);
                return 1;
            });
        }
        return made;
    }();
    return method;
}

} // namespace

bio_st *newSocketBio(int fd)
{
    BIO_METHOD *method = socketMethod();
    BIO *bio = method ? BIO_new(method) : nullptr;
    if (bio)
        BIO_set_data(bio, reinterpret_cast<void *>(std::intptr_t(fd)));
    return bio;
}
