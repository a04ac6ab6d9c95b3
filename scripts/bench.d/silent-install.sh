#!/bin/bash
# A silent install (`setup.exe -hp` under Wine, the shipped stub) against
# `7zz x` of the same payload archive, natively, on a generated payload of
# about 220 MB: text that compresses well, skewed bytes that compress
# somewhat, random data that does not, in nested folders with Chinese names.
# Goal: the install takes at most the time of 7-Zip's extraction (x1.0).
#
# Both sides write to the same disk and run alternately, three times each;
# the best wall time of each counts. The installed files are compared with
# the payload. For the measured limits, the time of a plain Windows program
# writing the same files through Wine is printed, and the install's time
# broken down by the in-process breakdown program.
source "$(dirname "$0")/../bench-lib.sh"
bench_init silent-install
build_native zulpack
build_windows --target install_breakdown --target write_probe
project=$work/project
payload=$project/payload
folder=性能测试

make_project <<'PY'
import os, random, sys
root = sys.argv[1]
rng = random.Random(20261210)
words = ["install", "setup", "registry", "folder", "payload", "archive", "value", "key", "程序", "文件",
         "安装", "目录", "error", "warning", "0x7f", "done", "copy", "read", "write", "block"]
def put(name, data):
    path = os.path.join(root, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
# ~100 MB of log-like text in 200 files.
for i in range(200):
    lines = []
    size = 0
    while size < 500_000:
        line = f"{i:03d}:{size:08d} " + " ".join(rng.choice(words) for _ in range(rng.randint(4, 14))) + \
               f" {rng.randint(0, 99999)}\n"
        lines.append(line)
        size += len(line.encode())
    put(f"文档/日志{i // 50}/log{i:03d}.txt", "".join(lines).encode())
# ~40 MB of skewed bytes (compress to about half) in 20 files.
weights = [2 ** -(b // 16) for b in range(256)]
for i in range(20):
    put(f"data/table{i:02d}.bin", bytes(rng.choices(range(256), weights, k=2_000_000)))
# ~80 MB of random data in 10 files.
for i in range(10):
    put(f"media/深层/片段{i}.dat", os.urandom(8_000_000))
PY
cat >"$project/config/data.ini" <<'INI'
[禾弋软件安装配置]
禾弋软件名称=性能测试
软件版本=1.0
安装位置=C:\性能测试
是否生成卸载程序=0
安装后是否显示完成界面=假
INI
install_race silent-install

# Where the install's time goes, measured inside one Windows process, and
# what Wine itself needs to write the same files.
rm -rf "$target" "$drive_c/zul-breakdown"
"$wine" "$windows/tools/bench/install_breakdown.exe" "$setup" 'C:\zul-breakdown' 2>/dev/null | tr -d '\r' | sed 's/^/  breakdown: /'
print_write_limit "$payload"
rm -rf "$target" "$drive_c/zul-breakdown"
wine_end
bench_end
