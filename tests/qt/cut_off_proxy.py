#!/usr/bin/env python3
"""A loopback proxy in front of the development service that stops the service in the middle
of a request: every byte passes both ways until the client sends a request line starting with
MARKER; then, before that request reaches the service, every socket of the proxy is closed,
its listening port first, and the service (PID) is stopped.

usage: cut_off_proxy.py UPSTREAM-PORT PID MARKER PORT-FILE
The proxy's own port is written to PORT-FILE once it listens."""
import os
import signal
import socket
import sys
import threading
import time

upstream_port, service_pid, marker, port_file = (int(sys.argv[1]), int(sys.argv[2]),
                                                 sys.argv[3].encode(), sys.argv[4])
open_sockets = []
lock = threading.Lock()
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(16)


def cut_off():
    with lock:
        for s in [listener] + open_sockets:
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            s.close()
    os.kill(service_pid, signal.SIGTERM)
    for _ in range(100):
        try:
            os.kill(service_pid, 0)
        except ProcessLookupError:
            break
        time.sleep(0.05)
    print("cut off", flush=True)
    os._exit(0)


def pump(source, target, watch):
    tail = b""
    try:
        while True:
            chunk = source.recv(65536)
            if not chunk:
                break
            if watch and marker in tail + chunk:
                cut_off()
            tail = chunk[-len(marker):]
            target.sendall(chunk)
    except OSError:
        pass
    for s in (source, target):
        try:
            s.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


with open(port_file + ".tmp", "w") as f:
    f.write(str(listener.getsockname()[1]))
os.rename(port_file + ".tmp", port_file)
while True:
    try:
        client, _ = listener.accept()
    except OSError:
        break  # closed by cut_off, which ends the process once the service has stopped
    try:
        server = socket.create_connection(("127.0.0.1", upstream_port))
    except OSError:
        client.close()
        continue
    with lock:
        open_sockets.extend([client, server])
    threading.Thread(target=pump, args=(client, server, True), daemon=True).start()
    threading.Thread(target=pump, args=(server, client, False), daemon=True).start()
while True:
    time.sleep(1)
