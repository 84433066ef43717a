// The HTTPS fetch behind HttpsGet, built as a module of its own (tavrelopad-https.so) that the
// program loads on its first fetch: the toolkit's network library and the libraries it brings
// (Kerberos, proxies, TLS) are not loaded at every start for a question asked once a day.
// It sees the toolkit alone; strings cross as UTF-8, the body through the caller's function.
#include <cstddef>

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

#include "platform/ui/HttpsModule.h"

extern "C" __attribute__((visibility("default"))) int TavrelopadHttpsGet(const THttpsModuleRequest* Request) {
  if (Request->HttpStatus) *Request->HttpStatus = 0;
  const QUrl url(QString::fromUtf8(Request->Url), QUrl::StrictMode);
  if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 || url.host().isEmpty())
    return hgrNotHttps;
  if (!QCoreApplication::instance()) return hgrNetwork;

  // The manager and the loop belong to the calling thread: a worker gets its own.
  QNetworkAccessManager manager;
  manager.setProxy(QNetworkProxy::NoProxy);
  manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromUtf8(Request->UserAgent));
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setTransferTimeout(Request->TimeoutMs);
  QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
  ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
  if (Request->ExtraCaFile && *Request->ExtraCaFile) {
    const QList<QSslCertificate> extra = QSslCertificate::fromPath(QString::fromUtf8(Request->ExtraCaFile), QSsl::Pem);
    if (!extra.isEmpty()) ssl.addCaCertificates(extra);
  }
  request.setSslConfiguration(ssl);

  QNetworkReply* reply = manager.get(request);
  QByteArray data;
  bool tooLarge = false;
  QEventLoop loop;
  const qint64 cap = static_cast<qint64>(Request->MaxBytes);
  QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > cap) {
      tooLarge = true;
      reply->abort();
    }
  });
  QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
    if (tooLarge) return;
    data += reply->read(cap + 1 - data.size());
    if (data.size() > cap) {
      tooLarge = true;
      data.clear();
      reply->abort();
    }
  });
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  // A guard beside the transfer timeout, which counts only silence: a server that trickles
  // bytes slowly is cut too.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, &loop, [&] { reply->abort(); });
  guard.start(Request->TimeoutMs * 3);
  if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);

  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (Request->HttpStatus) *Request->HttpStatus = status;
  int result = hgrOk;
  if (tooLarge) {
    result = hgrTooLarge;
  } else if (status != 200 && (reply->error() == QNetworkReply::NoError || status != 0)) {
    // A server's answer other than 200; no answer at all is the network's failure below.
    result = hgrStatus;
  } else if (reply->error() != QNetworkReply::NoError) {
    result = hgrNetwork;
  } else {
    data += reply->readAll();
    if (data.size() > cap) {
      result = hgrTooLarge;
    } else {
      Request->TakeBody(Request->Context, data.constData(), static_cast<std::size_t>(data.size()));
    }
  }
  delete reply;
  return result;
}
