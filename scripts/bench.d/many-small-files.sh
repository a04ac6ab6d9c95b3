#!/bin/bash
# A silent install of 100,000 small files (1 to 6 KiB of text each, in 1,000
# folders), where the cost of each file counts more than the bytes: the
# shipped stub under Wine against `7zz x` of the same payload archive.
# Goal: at most the time of 7-Zip's extraction (x1.0). The time of a plain
# Windows program creating and writing the same files through Wine is
# printed as the measured limit.
source "$(dirname "$0")/../bench-lib.sh"
bench_init many-small-files
build_native zulpack
build_windows --target write_probe
project=$work/project
payload=$project/payload
folder=小文件测试

make_project <<'PY'
import os, random, sys
root = sys.argv[1]
rng = random.Random(100000)
words = ["install", "setup", "registry", "folder", "payload", "archive", "value", "key", "程序", "文件",
         "安装", "目录", "error", "warning", "0x7f", "done", "copy", "read", "write", "block", "资源", "配置"]
pool = " ".join(rng.choice(words) for _ in range(4_000_000)).encode()
for d in range(1000):
    folder = os.path.join(root, f"模块{d // 100:02d}", f"part{d:04d}")
    os.makedirs(folder)
    for f in range(100):
        size = rng.randint(1024, 6 * 1024)
        at = rng.randrange(len(pool) - size)
        with open(os.path.join(folder, f"文件{f:03d}.txt"), "wb") as out:
            out.write(b"%d/%d " % (d, f) + pool[at:at + size])
PY
cat >"$project/config/data.ini" <<'INI'
[禾弋软件安装配置]
禾弋软件名称=小文件测试
软件版本=1.0
安装位置=C:\小文件测试
是否生成卸载程序=0
安装后是否显示完成界面=假
INI
install_race many-small-files
print_write_limit "$payload"
rm -rf "$target"
wine_end
bench_end
