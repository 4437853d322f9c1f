; Plays a tone on channel A of one of the Mockingboard's AYs in slot 4, then waits: channel A's
; tone alone in the mixer, amplitude 15. The byte at $0300 chooses the 6522: $00 the first
; (left), $80 the second; the byte at $0301 is the tone period, 145 for 440 Hz (1 020 484 Hz /
; (16 x 145) = 439.86 Hz).

        .setcpu "6502"

via     = $06                   ; pointer to the 6522's registers
PORTB   = 0
PORTA   = 1
DDRB    = 2
DDRA    = 3

        .segment "PARAMS"
side:   .byte   $00
period: .byte   145

        .segment "CODE"
start:  lda     side
        sta     via
        lda     #$C4
        sta     via+1
        ldy     #DDRA
        lda     #$FF
        sta     (via),y
        ldy     #DDRB
        lda     #$07
        sta     (via),y
        ldy     #PORTB
        lda     #$00            ; reset the AY
        sta     (via),y
        lda     #$04
        sta     (via),y
        lda     period
        sta     writes+1
        ldx     #0
@next:  lda     writes,x
        bmi     wait
        jsr     write
        inx
        inx
        bne     @next
wait:   jmp     wait

; AY register writes[x] := writes[x + 1]: latch the address, back to inactive, write, inactive.
write:  ldy     #PORTA
        sta     (via),y
        ldy     #PORTB
        lda     #$07
        sta     (via),y
        lda     #$04
        sta     (via),y
        ldy     #PORTA
        lda     writes+1,x
        sta     (via),y
        ldy     #PORTB
        lda     #$06
        sta     (via),y
        lda     #$04
        sta     (via),y
        rts

writes: .byte   0, 145          ; tone A fine (the period)
        .byte   1, 0            ; tone A coarse
        .byte   7, $3E          ; mixer: tone A only
        .byte   8, 15           ; amplitude A
        .byte   $FF
