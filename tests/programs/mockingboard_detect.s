; The usual Mockingboard detection: for slots 7 down to 1, T1C-L at $Cn04 read twice with
; LDA (ptr),Y, 8 cycles apart (STA zp 3, LDA (zp),Y 5); a running 6522 reads 8 less the second
; time. The slot found goes to $10, 0 when none.

        .setcpu "6502"

ptr     = $06
first   = $08
found   = $10

        .segment "CODE"
start:  lda     #0
        sta     ptr
        sta     found
        ldx     #$C7
@slot:  stx     ptr+1
        ldy     #$04
        lda     (ptr),y
        sta     first
        lda     (ptr),y
        sec
        sbc     first
        cmp     #$F8
        beq     @found
        dex
        cpx     #$C0
        bne     @slot
        beq     done
@found: txa
        and     #$07
        sta     found
done:   jmp     done
