// The remote script route end to end: 1,000 sequential "/run.json" requests of "1+1", each on a new
// connection, from a client thread, against the same work done by hand: a bare QTcpServer answering the same
// bytes after one QQmlExpression evaluation of "1+1". The difference is the server's own share (request
// object, parsing, gate, JSON in and out, the route's conversion of the result). Each batch reports the
// median latency of its requests in `median_us`.
#include "k7script/src/HttpJsonServer.h"
#include "k7script/src/RemoteScriptRoute.h"
#include "k7script/src/ScriptEngine.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QQmlContext>
#include <QQmlExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <netinet/in.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace Qvx;
using Clock = std::chrono::steady_clock;

constexpr int requestsPerBatch = 1000;

const QByteArray& answerBytes()
{
    static const QByteArray answer = "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=\"utf-8\"\r\n\r\n2\n";
    return answer;
}

std::string requestBytes(int port)
{
    return "POST /run.json HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port)
        + "\r\nContent-Length: 13\r\n\r\n{\"js\":\"MSsx\"}";
}

// One request on a new connection, read until the server closes it; false when the answer is not the expected one.
bool requestOnce(int port, const std::string& request)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0
        && ::send(fd, request.data(), request.size(), 0) == static_cast<ssize_t>(request.size());
    std::string received;
    char buffer[4096];
    for (ssize_t n; ok && (n = ::recv(fd, buffer, sizeof(buffer), 0)) > 0;)
        received.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    return ok && received == answerBytes().toStdString();
}

// Runs a batch from a client thread while this thread's event loop serves it; the median latency in µs.
double runBatch(int port)
{
    const std::string request = requestBytes(port);
    std::vector<double> latencies;
    latencies.reserve(requestsPerBatch);
    std::atomic<bool> failed { false };
    QEventLoop loop;
    std::thread client([&] {
        for (int i = 0; i < requestsPerBatch && !failed; ++i) {
            const auto start = Clock::now();
            if (!requestOnce(port, request))
                failed = true;
            latencies.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    loop.exec();
    client.join();
    if (failed)
        throw std::runtime_error("a request was not answered as expected");
    std::nth_element(latencies.begin(), latencies.begin() + latencies.size() / 2, latencies.end());
    return latencies[latencies.size() / 2];
}

void reportBatches(benchmark::State& state, int port)
{
    double median = 0;
    for (auto _ : state)
        median = runBatch(port);
    state.counters["median_us"] = median;
}

void BM_RunJsonServer(benchmark::State& state)
{
    ScriptEngine engine;
    QObject scope;
    NetUtils::HttpJsonServer server;
    NetUtils::HttpJsonServer::Routes routes;
    routes.insert(remoteScriptPath(),
        [&](const NetUtils::HttpJsonServerRequest& request) { return runJson(*engine.qmlEngine(), &scope, request); });
    if (!server.start(0, routes)) {
        state.SkipWithError("the server did not start");
        return;
    }
    reportBatches(state, server.port());
}
BENCHMARK(BM_RunJsonServer)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();

// The floor: accept, read the known request, evaluate "1+1" once, write the same bytes, close.
void BM_BareTcpServerWithOneExpression(benchmark::State& state)
{
    QQmlEngine engine;
    QObject scope;
    QTcpServer listener;
    QObject::connect(&listener, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = listener.nextPendingConnection()) {
            auto received = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [&engine, &scope, socket, received] {
                *received += socket->readAll();
                if (!received->endsWith("\"MSsx\"}")) // the request's last bytes
                    return;
                QQmlExpression expression(engine.rootContext(), &scope, QStringLiteral("1+1"));
                const QVariant value = expression.evaluate();
                benchmark::DoNotOptimize(value);
                socket->write(answerBytes());
            });
            QObject::connect(socket, &QTcpSocket::bytesWritten, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    if (!listener.listen(QHostAddress::LocalHost, 0)) {
        state.SkipWithError("the server did not start");
        return;
    }
    reportBatches(state, listener.serverPort());
}
BENCHMARK(BM_BareTcpServerWithOneExpression)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
