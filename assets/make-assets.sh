#!/usr/bin/env bash
# Draws the icons and the two placeholder payment-code pictures with
# ImageMagick. The payment codes are placeholders: the author puts the real
# pictures (300 × 300 JPEG) here under the same names before a release.
set -euo pipefail
cd "$(dirname "$0")"
font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc

# Main window and program icon: the character 早 on a morning-blue tile.
convert -size 48x48 xc:none -fill '#1f6fd1' -draw 'roundrectangle 1,1 46,46 9,9' \
    -fill '#ffd34d' -draw 'circle 37,11 37,5' \
    -font "$font" -pointsize 30 -fill white -gravity center -annotate +0+3 '早' \
    -colors 256 PNG8:morvane.png
# Dialog icon: 赏 on a warm red tile.
convert -size 48x48 xc:none -fill '#d9412b' -draw 'roundrectangle 1,1 46,46 9,9' \
    -font "$font" -pointsize 30 -fill white -gravity center -annotate +0+1 '赏' \
    -colors 256 PNG8:donation.png
convert morvane.png -colors 256 morvane.ico
convert donation.png -colors 256 donation.ico

# A placeholder payment code: a seeded pseudo-random module grid with the
# three finder squares, a coloured frame and the word 示例 (sample).
placeholder() {
    local out=$1 colour=$2 label=$3 seed=$4
    local draw="" x y
    RANDOM=$seed
    for ((y = 0; y < 25; y++)); do
        for ((x = 0; x < 25; x++)); do
            if (( (x < 8 && y < 8) || (x > 16 && y < 8) || (x < 8 && y > 16) )); then continue; fi
            if (( RANDOM % 2 )); then
                draw+="rectangle $((40 + x * 8)),$((30 + y * 8)) $((47 + x * 8)),$((37 + y * 8)) "
            fi
        done
    done
    local finders=""
    for origin in "40,30" "176,30" "40,166"; do
        local ox=${origin%,*} oy=${origin#*,}
        finders+="rectangle $ox,$oy $((ox + 55)),$((oy + 55)) "
    done
    local holes="" cores=""
    for origin in "40,30" "176,30" "40,166"; do
        local ox=${origin%,*} oy=${origin#*,}
        holes+="rectangle $((ox + 8)),$((oy + 8)) $((ox + 47)),$((oy + 47)) "
        cores+="rectangle $((ox + 16)),$((oy + 16)) $((ox + 39)),$((oy + 39)) "
    done
    convert -size 300x300 xc:white -fill "$colour" -draw "rectangle 0,0 299,299" \
        -fill white -draw "rectangle 12,12 287,287" \
        -fill black -draw "$draw" -draw "$finders" -fill white -draw "$holes" -fill black -draw "$cores" \
        -fill "$colour" -draw "roundrectangle 95,120 205,180 10,10" \
        -font "$font" -pointsize 34 -fill white -gravity center -annotate +0+0 '示例' \
        -font "$font" -pointsize 15 -fill "$colour" -gravity south -annotate +0+22 "$label · 请替换为真实收款码" \
        -quality 90 "$out"
}
placeholder wechat.jpg '#1aad19' '微信' 7
placeholder alipay.jpg '#1677ff' '支付宝' 11
