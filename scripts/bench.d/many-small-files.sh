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
setup=$work/setup.exe
archive=$work/payload.7z
reference_out=$work/7zz-out

if [[ ! -f $payload/.complete ]]; then
  rm -rf "$project"
  mkdir -p "$payload" "$project/config"
  python3 - "$payload" <<'PY'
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
  touch "$payload/.complete"
fi
cat >"$project/config/data.ini" <<'INI'
[禾弋软件安装配置]
禾弋软件名称=小文件测试
软件版本=1.0
安装位置=C:\小文件测试
是否生成卸载程序=0
安装后是否显示完成界面=假
INI
input=$(tree_bytes "$payload")
build_setup "$project" "$setup" "$archive"

wine_init many-small-files
target=$drive_c/小文件测试
ref_prepare() { rm -rf "$reference_out"; sync; }
ref_run() { 7zz x -bd -bso0 -bsp0 -y -o"$reference_out" "$archive"; }
zul_prepare() { rm -rf "$target"; sync; }
zul_run() { "$wine" "$setup" -hp >/dev/null 2>&1; }
race
diff -r --exclude=.complete "$payload" "$target" >/dev/null || goal 0 "installed files differ from the payload"
ratio=$(ratio "$best_zul" "$best_ref")
printf '  100,000 files, %d bytes in a %d-byte payload archive, %s stub\n' "$input" "$payload_bytes" "$(basename "$windows")"
printf '  7zz x:               %.2f s\n' "$best_ref"
printf '  setup.exe -hp, Wine: %.2f s (x%s of 7-Zip; goal at most x1.0)\n' "$best_zul" "$ratio"
goal "$(holds "$ratio <= 1.0")" "the silent install takes longer than 7-Zip's extraction"
best_write=999999
for round in 1 2 3; do
  rm -rf "$drive_c/zul-write-probe"
  sync
  t=$("$wine" "$windows/tools/bench/write_probe.exe" "Z:${payload//\//\\}" 'C:\zul-write-probe' 2>/dev/null | tr -d '\r' | awk '/^write_seconds/ { print $2 }')
  [[ -n $t ]] && best_write=$(smaller "$t" "$best_write")
done
printf '  a plain Windows program creating and writing the same files through Wine: %.2f s\n' "$best_write"
rm -rf "$reference_out" "$target" "$drive_c/zul-write-probe"
wine_end
bench_end
