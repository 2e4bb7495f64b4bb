#!/usr/bin/env bash
# Regenerates the film fixtures. Every clip is 10 s at 10 frames a second, 160 x 120; frame n shows
# n in binary as eight vertical bars of 20 pixels (bit 0 at the left, white = 1), so a test can
# read which frame it was given.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

bars="geq=lum='if(bitand(N\,pow(2\,floor(X/20)))\,235\,16)':cb=128:cr=128"
video=(-f lavfi -i "color=c=black:s=160x120:r=10:d=10,format=yuv420p,$bars")
tone=(-f lavfi -i "sine=frequency=440:sample_rate=44100:duration=10")
ff=(ffmpeg -v error -y -nostdin -bitexact)

"${ff[@]}" "${video[@]}" "${tone[@]}" -c:v libx264 -preset veryslow -crf 20 -g 20 -pix_fmt yuv420p \
    -c:a aac -b:a 32k -ac 1 -movflags +faststart -map_metadata -1 film_h264_tone.mp4
"${ff[@]}" "${video[@]}" -c:v libx264 -preset veryslow -crf 20 -g 20 -pix_fmt yuv420p \
    -map_metadata -1 film_h264.mov
# One key frame only, as trick play meets it in films with far-apart key frames.
"${ff[@]}" "${video[@]}" -c:v libx264 -preset veryslow -crf 20 -g 100 -sc_threshold 0 -pix_fmt yuv420p \
    -movflags +faststart -map_metadata -1 film_h264_gop100.mp4
"${ff[@]}" "${video[@]}" -c:v mjpeg -q:v 8 -pix_fmt yuvj420p -map_metadata -1 film_mjpeg.avi

# Bad input.
printf 'This is a text file, not a film.\n' > not_a_film.mp4
head -c 12000 film_h264_tone.mp4 > truncated.mp4
"${ff[@]}" "${tone[@]}" -t 2 -c:a aac -b:a 32k -ac 1 -map_metadata -1 tone_only.mp4
: > zero_length.mp4
"${ff[@]}" -f lavfi -i "color=c=black:s=160x120:r=10:d=1" -frames:v 0 -c:v mjpeg zero_duration.avi
# The same MJPEG film with a codec tag no decoder knows.
LC_ALL=C sed 's/MJPG/QQQQ/g' film_mjpeg.avi > unknown_codec.avi
