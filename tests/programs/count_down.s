; A small program to debug by name: main counts X down from 3, storing each value in count,
; then stops in a loop of its own. Assembled with a label file (ld65 -Ln) for the runner.

        .setcpu "6502"

        .segment "PARAMS"
count:  .byte 0

        .segment "CODE"
start:  ldx #$FF
        txs
        jsr main
done:   jmp done

main:   ldx #3
loop:   stx count
        dex
        bne loop
        rts
