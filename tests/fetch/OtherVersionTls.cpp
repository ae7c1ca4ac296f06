// A TLS module of another build of the program: its interface's name carries another version.

#include <QObject>
#include <QtPlugin>

class OtherVersionTls : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "de.zelvano.tavolin.TlsEngine/0.6.0.9")
};

#include "OtherVersionTls.moc"
